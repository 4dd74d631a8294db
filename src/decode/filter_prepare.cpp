/*
 * Turns filter bytecode into a FilterProgram of decoded instructions. PrepareProgram first checks
 * the XOR checksum in byte 0. For a standard filter it emits one NATIVE instruction; otherwise it
 * walks the bit stream, reading optional constant data and then instructions whose operands
 * DecodeOperand reads and whose jump distances JumpTarget turns into instruction indexes. When
 * FindX86ModuloProgram recognises the code, PrependNative puts a NATIVE instruction in front.
 * Every program ends with a RET, and each operand's target is finally bound to the cell it reads.
 */
#include "decode/filter_bit_reader.h"
#include "decode/filter_machine.h"
#include "decode/standard_filters.h"
#include "decode/x86_modulo_filter.h"

namespace zeq {

// Indexed by opcode below kBytecodeOpcodeCount. The low two bits give the operand count and the
// higher bits are the Op* flags.
const uint8_t kOpcodeProperties[kBytecodeOpcodeCount] = {
    0x06, 0x46, 0x46, 0x46, 0x29, 0x29, 0x45, 0x45, 0x09, 0x46,  // MOV .. XOR
    0x46, 0x46, 0x46, 0x29, 0x29, 0x29, 0x29, 0x29, 0x29, 0x01,  // AND .. PUSH
    0x01, 0x11, 0x10, 0x05, 0x46, 0x46, 0x46, 0x45, 0x00, 0x00,  // POP .. POPA
    0x20, 0x40, 0x02, 0x02, 0x06, 0x06, 0x06, 0x66, 0x66, 0x00,  // PUSHF .. IDLE
};

namespace {

// Longest bytecode a filter record can carry; bounds the parse of larger input.
constexpr size_t kBytecodeSizeLimit = 0x10000;

// The prefix comes from the top of the next 16 bits. 1rrr is a register (4 bits). 00 is an
// immediate: one byte in byte mode, else a variable number. 010rrr is memory at a register (6
// bits). 0110rrr is a register plus a displacement that follows (7 bits). 0111 is a bare
// displacement (4 bits), whose target stays null until PrepareProgram points it at value.
void DecodeOperand(FilterBitReader& reader, Operand& op, bool bytewise, uint32_t* regs) {
  uint32_t w = reader.Peek16();
  if (w & 0x8000) {
    op.kind = OperandRegister;
    op.value = (w >> 12) & 7;
    op.target = &regs[op.value];
    reader.Skip(4);
  } else if ((w & 0x4000) == 0) {
    op.kind = OperandImmediate;
    reader.Skip(2);
    op.value = bytewise ? reader.ReadBits(8) : reader.ReadVarNumber();
  } else {
    op.kind = OperandMemory;
    if ((w & 0x2000) == 0) {
      op.value = (w >> 10) & 7;
      op.target = &regs[op.value];
      op.base = 0;
      reader.Skip(6);
    } else if ((w & 0x1000) == 0) {
      op.value = (w >> 9) & 7;
      op.target = &regs[op.value];
      reader.Skip(7);
      op.base = reader.ReadVarNumber();
    } else {
      op.value = 0;
      reader.Skip(4);
      op.base = reader.ReadVarNumber();
    }
  }
}

// Jump distances: short forward and backward forms relative to the jump itself,
// and an absolute form offset by 256.
uint32_t JumpTarget(uint32_t encoded, uint32_t index) {
  // Encoded 300 means instruction 44 from anywhere. At index 200, 140 gives 76, 20 gives 212, 10
  // gives 194 and 5 gives 205.
  int32_t v = int32_t(encoded);
  if (v >= 256) return uint32_t(v - 256);
  if (v >= 136) {
    v -= 264;
  } else if (v >= 16) {
    v -= 8;
  } else if (v >= 8) {
    v -= 16;
  }
  return uint32_t(v) + index;
}

// A NATIVE instruction ahead of the parsed program, which the program's own
// instructions follow for the runs the native code leaves to them; their
// jump and call targets move along.
void PrependNative(FilterProgram& program, uint32_t kind) {
  // The NATIVE instruction takes index 0, so every immediate jump or call target, already an
  // index, moves up by one.
  for (Instruction& ins : program.commands) {
    const uint8_t props = kOpcodeProperties[ins.opcode];
    if ((props & (OpIsJump | OpIsCallOrReturn)) && ins.operand1.kind == OperandImmediate) {
      ins.operand1.value++;
    }
  }
  Instruction native;
  native.opcode = static_cast<uint32_t>(FilterOp::NATIVE);
  native.operand1.value = kind;
  program.commands.insert(program.commands.begin(), native);
  program.commandCount++;
}

}  // namespace

void FilterMachine::PrepareProgram(const uint8_t* code, size_t size, FilterProgram& program) {
  program.commands.clear();
  program.constData.clear();
  program.commandCount = 0;

  uint8_t checksum = 0;
  for (size_t k = 1; k < size; ++k) checksum ^= code[k];

  // Byte 0 must equal the XOR of all later bytes. Empty or mismatched code yields a program
  // holding only the final RET.
  if (size != 0 && code[0] == checksum) {
    FilterBitReader reader(code, size, kFilterBytecodeCopyLimit);
    size_t parseEnd = size < kBytecodeSizeLimit ? size : kBytecodeSizeLimit;
    reader.Skip(8);

    StandardFilterKind kind = FindStandardFilter(code, size);
    if (kind != KindNone) {
      Instruction native;
      native.opcode = static_cast<uint32_t>(FilterOp::NATIVE);
      native.operand1.value = kind;
      program.commands.push_back(native);
      program.commandCount++;
      // parseEnd 0 skips both the constant data and the instruction loop, since the standard
      // filter runs natively.
      parseEnd = 0;
    }

    uint32_t w = reader.Peek16();
    // The first bit after the checksum byte flags constant data: a variable number plus one gives
    // the byte count, cut short at parseEnd.
    reader.Skip(1);
    if (w & 0x8000) {
      uint32_t n = reader.ReadVarNumber() + 1;
      for (uint32_t taken = 0; reader.bytePos < parseEnd && taken < n; ++taken) {
        program.constData.push_back(uint8_t(reader.ReadBits(8)));
      }
    }

    while (reader.bytePos < parseEnd) {
      Instruction ins;
      w = reader.Peek16();
      // Opcodes 0-7 take 4 bits. With the top bit set, 6 bits give 32-63, minus 24 gives 8-39, so
      // the property lookup stays inside the table.
      if ((w & 0x8000) == 0) {
        ins.opcode = w >> 12;
        reader.Skip(4);
      } else {
        ins.opcode = (w >> 10) - 24;
        reader.Skip(6);
      }
      const uint8_t props = kOpcodeProperties[ins.opcode];
      ins.bytewise = (props & OpHasByteMode) ? reader.ReadBits(1) != 0 : false;
      const uint32_t operands = props & 3;
      if (operands >= 1) DecodeOperand(reader, ins.operand1, ins.bytewise, regs);
      if (operands == 2) DecodeOperand(reader, ins.operand2, ins.bytewise, regs);
      if (operands == 1 && ins.operand1.kind == OperandImmediate &&
          (props & (OpIsJump | OpIsCallOrReturn))) {
        // commandCount is still this instruction's own index, the base that relative distances
        // count from.
        ins.operand1.value = JumpTarget(ins.operand1.value, uint32_t(program.commandCount));
      }
      program.commands.push_back(ins);
      program.commandCount++;
    }

    const uint32_t modulo = FindX86ModuloProgram(code, size);
    if (modulo != 0) PrependNative(program, modulo);
  }

  // A default Instruction is a RET, so execution that runs past the last decoded instruction
  // returns.
  program.commands.push_back(Instruction{});  // the final RET
  program.commandCount++;

  for (Instruction& ins : program.commands) {
    // Immediates and bare displacements are read through target just as registers are. Pointing
    // into the instruction itself is why programs cannot be copied.
    if (ins.operand1.target == nullptr) ins.operand1.target = &ins.operand1.value;
    if (ins.operand2.target == nullptr) ins.operand2.target = &ins.operand2.value;
  }
}

}  // namespace zeq
