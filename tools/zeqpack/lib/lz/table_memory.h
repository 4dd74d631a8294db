// Zeroed memory for large tables read at random. It is asked for in huge
// pages where the system offers them: with small pages nearly every access
// to a table of several MiB also misses the address translation cache.
#pragma once

#include <cstddef>

namespace zeq {

class TableMemory {
 public:
  TableMemory() = default;
  // `bytes` of zeros; throws std::bad_alloc as a vector would when the
  // system refuses.
  explicit TableMemory(size_t bytes);
  ~TableMemory();
  TableMemory(TableMemory&& other) noexcept;
  TableMemory& operator=(TableMemory&& other) noexcept;
  TableMemory(const TableMemory&) = delete;
  TableMemory& operator=(const TableMemory&) = delete;

  void* data() const { return data_; }
  size_t size() const { return size_; }
  template <typename T>
  T* As() const {
    return static_cast<T*>(data_);
  }

 private:
  void Release();

  void* data_ = nullptr;
  size_t size_ = 0;
  void* mapping_ = nullptr;  // what was mapped, from before data_
  size_t mappingSize_ = 0;
};

}  // namespace zeq
