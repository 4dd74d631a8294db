/*
 * Assembles filter VM bytecode. Callers create labels, bind them to instruction positions and emit
 * instructions. Finish writes a checksum byte, optional constant data and each instruction with
 * its operands, turning label operands into jump distances counted in instructions. The checksum
 * is then placed in the first byte.
 */
#include "zeqpack/lib/filters/bytecode_assembler.h"

#include "zeqpack/lib/filters/var_bit_writer.h"

namespace zeq {

namespace {

// Operand prefixes do not overlap: 1rrr register, 00 immediate, 010rrr memory, 0110rrr memory plus
// displacement, 0111 absolute memory. Byte-mode immediates take 8 bits; the rest use variable
// numbers.
void PutOperand(VarBitWriter& out, const AsmOperand& op, bool bytewise, uint32_t immediate) {
  switch (op.form) {
    case AsmOperand::Register:
      out.Put(0x8 | (op.reg & 7), 4);
      break;
    case AsmOperand::Immediate:
    case AsmOperand::Label:
    case AsmOperand::RawJump:
      out.Put(0, 2);
      if (bytewise) {
        out.Put(immediate & 0xFF, 8);
      } else {
        out.PutVarNumber(immediate);
      }
      break;
    case AsmOperand::Memory:
      out.Put(0x10 | (op.reg & 7), 6);
      break;
    case AsmOperand::MemoryDisp:
      out.Put(0x30 | (op.reg & 7), 7);
      out.PutVarNumber(op.value);
      break;
    case AsmOperand::MemoryAbs:
      out.Put(0x7, 4);
      out.PutVarNumber(op.value);
      break;
    case AsmOperand::None:
      break;
  }
}

}  // namespace

uint32_t EncodeJumpDistance(uint32_t from, uint32_t to) {
  int64_t rel = int64_t(to) - int64_t(from);
  if (rel >= 0 && rel < 8) return uint32_t(rel);
  if (rel >= -8 && rel < 0) return uint32_t(rel + 16);
  if (rel >= 8 && rel < 128) return uint32_t(rel + 8);
  if (rel >= -128 && rel < -8) return uint32_t(rel + 264);
  return to + 256;
}

uint32_t BytecodeAssembler::NewLabel() {
  labels_.push_back(-1);
  return uint32_t(labels_.size() - 1);
}

void BytecodeAssembler::Bind(uint32_t label) {
  // The label refers to the next instruction emitted.
  labels_[label] = int64_t(items_.size());
}

void BytecodeAssembler::Emit(FilterOp op, AsmOperand a, AsmOperand b) {
  items_.push_back({op, false, a, b});
}

void BytecodeAssembler::EmitByte(FilterOp op, AsmOperand a, AsmOperand b) {
  items_.push_back({op, true, a, b});
}

// Counts the bits Finish writes before the constant bytes when there is constant data: 8 checksum
// bits, the flag and the size minus one.
uint32_t BytecodeAssembler::ConstDataBitOffset() const {
  VarBitWriter w;
  w.Put(0, 8);
  w.Put(1, 1);
  w.PutVarNumber(uint32_t(constData_.size() - 1));
  return w.bitCount();
}

std::vector<uint8_t> BytecodeAssembler::Finish() const {
  VarBitWriter out;
  out.Put(0, 8);
  if (constData_.empty()) {
    out.Put(0, 1);
  } else {
    out.Put(1, 1);
    out.PutVarNumber(uint32_t(constData_.size() - 1));
    for (uint8_t b : constData_) out.Put(b, 8);
  }
  for (size_t index = 0; index < items_.size(); ++index) {
    const Item& item = items_[index];
    const uint32_t code = static_cast<uint32_t>(item.op);
    // Codes 0..7 take 4 bits starting with 0. Higher codes take 6 bits starting with 1: code 8
    // becomes 32 (100000).
    if (code < 8) {
      out.Put(code, 4);
    } else {
      out.Put(code + 24, 6);
    }
    const uint8_t props = code < kBytecodeOpcodeCount ? kOpcodeProperties[code] : 0;
    const bool bytewise = (props & OpHasByteMode) && item.bytewise;
    if (props & OpHasByteMode) out.Put(bytewise ? 1 : 0, 1);
    const uint32_t operands = props & 3;
    const AsmOperand* ops[2] = {&item.a, &item.b};
    for (uint32_t k = 0; k < operands; ++k) {
      const AsmOperand& op = *ops[k];
      uint32_t immediate = op.value;
      if (op.form == AsmOperand::Label) {
        immediate = EncodeJumpDistance(uint32_t(index), uint32_t(labels_[op.value]));
      }
      PutOperand(out, op, bytewise, immediate);
    }
  }
  std::vector<uint8_t> code = std::move(out.bytes());
  SetBytecodeChecksum(code);
  return code;
}

void SetBytecodeChecksum(std::vector<uint8_t>& code) {
  // XOR of every byte after the first goes into byte 0, the 8 bits Finish reserved.
  if (code.empty()) return;
  uint8_t x = 0;
  for (size_t k = 1; k < code.size(); ++k) x ^= code[k];
  code[0] = x;
}

}  // namespace zeq
