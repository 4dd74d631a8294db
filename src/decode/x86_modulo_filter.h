// The archiver's own x86 call filter program for code past 16 MB, which counts
// positions modulo 16 MB. Recognised by its whole bytecode (no other program
// can take this path) and run natively wherever that matches the interpreter
// byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

// Native kinds after the seven standard ones.
enum X86ModuloKind : uint32_t {
  KindX86ModuloCall = 8,
  KindX86ModuloCallJump = 9,
};

// The program's kind when code is exactly its bytecode, or 0.
uint32_t FindX86ModuloProgram(const uint8_t* code, size_t size);

inline bool IsX86ModuloKind(uint32_t kind) {
  return kind == KindX86ModuloCall || kind == KindX86ModuloCallJump;
}

// Runs the program natively over machine memory with the registers at the
// start of a run. False, with nothing done, for regions the native code does
// not cover (reaching the global area or wrapping around memory): the caller
// interprets those.
bool RunX86ModuloFilter(uint32_t kind, uint8_t* memory, const uint32_t regs[8]);

}  // namespace zeq
