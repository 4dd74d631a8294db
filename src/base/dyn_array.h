// A growable heap array of trivially copyable elements. Growth is by a
// quarter of the capacity plus 32 elements; a failed allocation ends the
// process through ReportOutOfMemory.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/error_state.h"
#include "base/memory.h"

namespace zeq {

template <typename T>
class DynArray {
  static_assert(std::is_trivially_copyable_v<T>, "DynArray holds plain data");

 public:
  DynArray() = default;
  explicit DynArray(int32_t n) {
    if (n <= 0) return;
    items_ = static_cast<T*>(MemAlloc(ByteSize(n)));
    if (items_ == nullptr) ReportOutOfMemory();
    count_ = capacity_ = n;
  }
  DynArray(const DynArray&) = delete;
  DynArray& operator=(const DynArray&) = delete;
  ~DynArray() { MemFree(items_); }

  // Adds n uninitialised elements at the end.
  void AddCount(int32_t n) {
    int64_t wanted = static_cast<int64_t>(count_) + n;
    if (n < 0 || wanted > INT32_MAX) ReportOutOfMemory();
    count_ = static_cast<int32_t>(wanted);
    if (capacity_ >= count_) return;
    int64_t grown = static_cast<int64_t>(capacity_) + capacity_ / 4 + 32;
    if (grown > INT32_MAX) grown = INT32_MAX;
    int32_t newCapacity = grown > count_ ? static_cast<int32_t>(grown) : count_;
    T* items = static_cast<T*>(MemRealloc(items_, ByteSize(newCapacity)));
    if (items == nullptr) ReportOutOfMemory();
    items_ = items;
    capacity_ = newCapacity;
  }

  void SetCount(int32_t n) {
    if (n < 0) n = 0;
    if (capacity_ < n) {
      AddCount(n - count_);
    } else {
      count_ = n;
    }
  }

  void Append(const T& x) {
    AddCount(1);
    items_[count_ - 1] = x;
  }

  void Release() {
    MemFree(items_);
    items_ = nullptr;
    count_ = capacity_ = 0;
  }

  void CopyFrom(const DynArray& other) {
    if (&other == this) return;
    Release();
    SetCount(other.count_);
    if (count_ > 0) std::memcpy(items_, other.items_, ByteSize(count_));
  }

  T* Items() { return items_; }
  const T* Items() const { return items_; }
  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  T& operator[](int32_t i) { return items_[i]; }
  const T& operator[](int32_t i) const { return items_[i]; }

 private:
  static size_t ByteSize(int64_t n) {
    // Guards 32-bit builds, where n * sizeof(T) can exceed the address space.
    if (static_cast<uint64_t>(n) > SIZE_MAX / sizeof(T)) ReportOutOfMemory();
    return static_cast<size_t>(n) * sizeof(T);
  }

  T* items_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace zeq
