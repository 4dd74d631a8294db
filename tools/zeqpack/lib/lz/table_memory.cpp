#include "zeqpack/lib/lz/table_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace zeq {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

TableMemory::TableMemory(size_t bytes) {
  if (bytes == 0) return;
  // Anonymous pages come zeroed and untouched: nothing is written until the
  // table is used. Large tables are mapped with a huge page's slack so that
  // they can start on a huge-page boundary.
  bool huge = bytes >= kHugePage;
  size_t length = huge ? bytes + kHugePage : bytes;
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  mapping_ = p;
  mappingSize_ = length;
  uintptr_t at = reinterpret_cast<uintptr_t>(p);
  if (huge) {
    at = (at + kHugePage - 1) & ~(kHugePage - 1);
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the table works all the same.
    madvise(reinterpret_cast<void*>(at), bytes, MADV_HUGEPAGE);
#endif
  }
  data_ = reinterpret_cast<void*>(at);
  size_ = bytes;
}

TableMemory::~TableMemory() {
  Release();
}

TableMemory::TableMemory(TableMemory&& other) noexcept {
  *this = std::move(other);
}

TableMemory& TableMemory::operator=(TableMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mappingSize_ = std::exchange(other.mappingSize_, 0);
  }
  return *this;
}

void TableMemory::Release() {
  if (mapping_ != nullptr) munmap(mapping_, mappingSize_);
  mapping_ = data_ = nullptr;
  mappingSize_ = size_ = 0;
}

}  // namespace zeq
