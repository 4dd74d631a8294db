// Allocation failure on demand, for the out-of-memory paths: while a
// FailingAllocation lives, the heap refuses the n-th allocation whose size
// lies in [low, high] (n counted from 1), or only counts them (n = 0). The
// hook cannot allocate, so everything it keeps is static.
#pragma once

#include <cstddef>
#include <new>

#include "base/memory.h"

namespace zeq::test {

class FailingAllocation {
 public:
  FailingAllocation(size_t low, size_t high, int failNth) {
    low_ = low;
    high_ = high;
    failNth_ = failNth;
    seen_ = 0;
    failed_ = false;
    SetAllocationFailureHook(&Hook);
  }
  ~FailingAllocation() { SetAllocationFailureHook(nullptr); }
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Allocations in the range so far, and whether one was refused.
  int Seen() const { return seen_; }
  bool Failed() const { return failed_; }

 private:
  static bool Hook(size_t size) {
    if (size < low_ || size > high_) return false;
    ++seen_;
    if (seen_ != failNth_) return false;
    failed_ = true;
    return true;
  }

  static inline size_t low_ = 0, high_ = 0;
  static inline int failNth_ = 0, seen_ = 0;
  static inline bool failed_ = false;
};

// Whether the global operator new is the program's own, which routes through
// MemAlloc; a sanitizer runtime brings its own and takes precedence.
inline bool GlobalNewIsOurs() {
  FailingAllocation count(12345, 12345, 0);
  ::operator delete(::operator new (size_t{12345}, std::nothrow));
  return count.Seen() == 1;
}

}  // namespace zeq::test
