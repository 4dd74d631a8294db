// Assembler for filter bytecode: instructions with register, immediate and
// memory operands, labels for jumps and calls, static data, and the leading
// checksum byte. Jump distances count instructions, so labels resolve in one
// pass at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/filter_program.h"

namespace zeq {

struct AsmOperand {
  enum Form : uint8_t { None, Register, Immediate, Memory, MemoryDisp, MemoryAbs, Label, RawJump };
  Form form = None;
  uint32_t reg = 0;
  uint32_t value = 0;  // immediate, displacement, absolute address, label id or raw distance
};

inline AsmOperand R(uint32_t reg) {
  return {AsmOperand::Register, reg, 0};
}
inline AsmOperand Imm(uint32_t value) {
  return {AsmOperand::Immediate, 0, value};
}
inline AsmOperand Mem(uint32_t reg) {
  return {AsmOperand::Memory, reg, 0};
}
inline AsmOperand Mem(uint32_t reg, uint32_t disp) {
  return {AsmOperand::MemoryDisp, reg, disp};
}
inline AsmOperand MemAt(uint32_t address) {
  return {AsmOperand::MemoryAbs, 0, address};
}
// A jump or call operand written exactly as given, before distance conversion.
inline AsmOperand RawJump(uint32_t encoded) {
  return {AsmOperand::RawJump, 0, encoded};
}

class BytecodeAssembler {
 public:
  // Labels are ids; Bind places one before the next emitted instruction.
  uint32_t NewLabel();
  void Bind(uint32_t label);
  static AsmOperand To(uint32_t label) { return {AsmOperand::Label, 0, label}; }

  void Emit(FilterOp op, AsmOperand a = {}, AsmOperand b = {});
  // Byte-mode form of an opcode that allows it.
  void EmitByte(FilterOp op, AsmOperand a = {}, AsmOperand b = {});

  void SetConstData(std::vector<uint8_t> data) { constData_ = std::move(data); }
  size_t InstructionCount() const { return items_.size(); }

  // The bytecode: checksum byte, static data, instructions, zero bits up to a
  // byte boundary. Bits left over at the end parse as a harmless MOV of one
  // immediate into another.
  std::vector<uint8_t> Finish() const;

  // Bit offset (from the start of the bytecode, checksum byte included) of the
  // first static data byte; Finish places the data there.
  uint32_t ConstDataBitOffset() const;

 private:
  struct Item {
    FilterOp op;
    bool bytewise;
    AsmOperand a, b;
  };
  std::vector<Item> items_;
  std::vector<int64_t> labels_;
  std::vector<uint8_t> constData_;
};

// Recomputes byte 0 as the XOR of the others.
void SetBytecodeChecksum(std::vector<uint8_t>& code);

// Encodes a jump from instruction `from` to `to` as the immediate value the
// parser converts back: short relative forms when they fit, else absolute.
uint32_t EncodeJumpDistance(uint32_t from, uint32_t to);

}  // namespace zeq
