/*
 * Asks CPUID once, keeping the answer in a function-local static, whether the AES and SHA
 * instructions are usable. Each also needs SSSE3 and SSE4.1 (leaf 1 ECX bits 9 and 19), besides
 * AES (ECX bit 25) or SHA (leaf 7 EBX bit 29).
 */
#include "crypto/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace zeq {

namespace {

struct Features {
  bool aes = false;
  bool sha = false;
};

Features Probe() {
  Features f;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return f;
  bool ssse3 = (c & (1u << 9)) != 0;
  bool sse41 = (c & (1u << 19)) != 0;
  bool aes = (c & (1u << 25)) != 0;
  f.aes = aes && ssse3 && sse41;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) {
    f.sha = (b & (1u << 29)) != 0 && ssse3 && sse41;
  }
#endif
  return f;
}

const Features& Cpu() {
  static const Features features = Probe();
  return features;
}

}  // namespace

bool CpuHasAesNi() {
  return Cpu().aes;
}

bool CpuHasShaNi() {
  return Cpu().sha;
}

}  // namespace zeq
