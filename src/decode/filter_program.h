// Prepared filter programs: instruction records whose operands already point at
// the cell they designate, so the interpreter never touches the bit stream.
#pragma once

#include <cstdint>
#include <vector>

namespace zeq {

// Machine memory: 256 KB addressed through a mask, plus spare bytes so that a
// 32-bit access at the last address stays inside the allocation.
constexpr uint32_t kFilterMemorySize = 0x40000;
constexpr uint32_t kFilterMemoryMask = 0x3FFFF;
constexpr uint32_t kFilterMemorySpare = 4;
constexpr uint32_t kFilterGlobalAddress = 0x3C000;
constexpr uint32_t kFilterGlobalSize = 0x2000;
constexpr uint32_t kFilterUserDataOffset = 0x40;  // user data within the global area
constexpr uint32_t kFilterStackTop = 0x40000;
constexpr int64_t kFilterStepBudget = 25000000;
constexpr uint32_t kFilterBytecodeCopyLimit = 32768;

// Global-area cells (byte offsets from kFilterGlobalAddress).
constexpr uint32_t kGlobalOutputLength = 0x1C;
constexpr uint32_t kGlobalOutputPosition = 0x20;
constexpr uint32_t kGlobalPositionLow = 0x24;
constexpr uint32_t kGlobalPositionHigh = 0x28;
constexpr uint32_t kGlobalUseCount = 0x2C;

enum class FilterOp : uint32_t {
  MOV,
  CMP,
  ADD,
  SUB,
  JZ,
  JNZ,
  INC,
  DEC,
  JMP,
  XOR,
  AND,
  OR,
  TEST,
  JS,
  JNS,
  JB,
  JBE,
  JA,
  JAE,
  PUSH,
  POP,
  CALL,
  RET,
  NOT,
  SHL,
  SHR,
  SAR,
  NEG,
  PUSHA,
  POPA,
  PUSHF,
  POPF,
  MOVZX,
  MOVSX,
  XCHG,
  MUL,
  DIV,
  ADC,
  SBB,
  IDLE,
  NATIVE,  // never decoded from bytecode; stands for a recognised program run natively
};

constexpr uint32_t kBytecodeOpcodeCount = 40;

// Per-opcode properties: bits 0-1 operand count, then the flags below.
enum : uint8_t {
  OpHasByteMode = 0x04,
  OpIsJump = 0x08,
  OpIsCallOrReturn = 0x10,
  OpReadsFlags = 0x20,
  OpSetsFlags = 0x40,
};
extern const uint8_t kOpcodeProperties[kBytecodeOpcodeCount];

enum OperandKind : uint32_t {
  OperandRegister = 0,
  OperandImmediate = 1,
  OperandMemory = 2,
  OperandNone = 3,
};

struct Operand {
  uint32_t kind = OperandNone;
  uint32_t value = 0;  // register number or immediate
  uint32_t base = 0;   // displacement of a memory operand
  // The register a register/memory operand reads, or `value` itself. Bound to
  // the registers of the machine that prepared the program.
  uint32_t* target = nullptr;
};

struct Instruction {
  uint32_t opcode = static_cast<uint32_t>(FilterOp::RET);
  bool bytewise = false;
  Operand operand1;
  Operand operand2;
};

// Operands point into their own instruction, so a program is movable but not
// copyable.
struct FilterProgram {
  FilterProgram() = default;
  FilterProgram(const FilterProgram&) = delete;
  FilterProgram& operator=(const FilterProgram&) = delete;
  FilterProgram(FilterProgram&&) = default;
  FilterProgram& operator=(FilterProgram&&) = default;

  std::vector<Instruction> commands;
  int32_t commandCount = 0;
  Instruction* parentCommands = nullptr;
  std::vector<uint8_t> globalBlock;
  std::vector<uint8_t> constData;
  uint32_t initialRegs[7] = {};
  uint8_t* outputStart = nullptr;
  uint32_t outputLength = 0;
};

}  // namespace zeq
