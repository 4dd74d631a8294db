// Filter program for x86 call (and jump) targets far into an entry. The
// built-in x86 filters make targets absolute against the entry's output
// count, which only works in the first 16 MB: beyond, no absolute value fits
// their 24-bit range and the operands stay relative. This program does the
// same against the output count modulo 16 MB, so code at any position gains.
// Readers interpret it (it is not one of the built-in programs).
#pragma once

#include <cstdint>
#include <vector>

namespace zeq {

// Where the program's targets are counted from: regions that start below
// 16 MB can use the built-in filter, which then works identically.
inline constexpr uint32_t kX86ModuloSpan = 0x1000000;

inline uint32_t X86ModuloBase(uint64_t position) {
  return static_cast<uint32_t>(position % kX86ModuloSpan);
}

// Bytecode of the program; withJumps also converts 0xE9 operands.
std::vector<uint8_t> X86ModuloBytecode(bool withJumps);

}  // namespace zeq
