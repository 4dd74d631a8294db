// Allocation failure anywhere ends the process through the error state, so
// the standard containers can be used without exceptions crossing modules.
#include <cstdlib>
#include <new>

#include "base/error_state.h"

namespace {

void* AllocateOrDie(std::size_t size) {
  if (size == 0) size = 1;
  void* p = std::malloc(size);
  if (p == nullptr) zeq::ReportOutOfMemory();
  return p;
}

}  // namespace

void* operator new(std::size_t size) {
  return AllocateOrDie(size);
}
void* operator new[](std::size_t size) {
  return AllocateOrDie(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
