// The table memory where there is no mmap (the Windows build of the library,
// which only the unit tests use): zeroed heap memory, no huge pages.
#include "zeqpack/lib/lz/table_memory.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace zeq {

TableMemory::TableMemory(size_t bytes) {
  if (bytes == 0) return;
  mapping_ = std::calloc(bytes, 1);
  if (mapping_ == nullptr) throw std::bad_alloc();
  mappingSize_ = bytes;
  data_ = mapping_;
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
  std::free(mapping_);
  mapping_ = data_ = nullptr;
  mappingSize_ = size_ = 0;
}

}  // namespace zeq
