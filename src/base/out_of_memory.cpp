// Allocation failure anywhere ends the process through the error state, so
// the standard containers can be used without exceptions crossing modules.
#include <new>

#include "base/error_state.h"
#include "base/memory.h"

namespace {

void* AllocateOrDie(std::size_t size) {
  void* p = zeq::MemAlloc(size);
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
  return zeq::MemAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return zeq::MemAlloc(size);
}
void operator delete(void* p) noexcept {
  zeq::MemFree(p);
}
void operator delete[](void* p) noexcept {
  zeq::MemFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
  zeq::MemFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  zeq::MemFree(p);
}
