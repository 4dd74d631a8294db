#include "zeqpack/lib/filters/segment_x86_program.h"

#include "zeqpack/lib/filters/bytecode_assembler.h"

namespace zeq {

std::vector<uint8_t> X86ModuloBytecode(bool withJumps) {
  // r4 region size, r6 output count before the region. r1 position in the
  // region, r5 where the scan ends, r3 the operand's offset, r0 the operand.
  using Op = FilterOp;
  using A = BytecodeAssembler;
  A a;
  const uint32_t loop = a.NewLabel(), positive = a.NewLabel(), next = a.NewLabel(),
                 done = a.NewLabel();
  a.Emit(Op::AND, R(6), Imm(kX86ModuloSpan - 1));
  a.Emit(Op::CMP, R(4), Imm(5));
  a.Emit(Op::JB, A::To(done));
  a.Emit(Op::MOV, R(5), R(4));
  a.Emit(Op::SUB, R(5), Imm(4));
  a.Emit(Op::MOV, R(1), Imm(0));
  a.Bind(loop);
  a.Emit(Op::CMP, R(1), R(5));
  a.Emit(Op::JAE, A::To(done));
  a.Emit(Op::MOVZX, R(2), Mem(1));
  a.Emit(Op::INC, R(1));
  if (withJumps) {
    // 0xE8 and 0xE9 differ in the lowest bit only.
    a.Emit(Op::AND, R(2), Imm(0xFE));
  }
  a.Emit(Op::CMP, R(2), Imm(0xE8));
  a.Emit(Op::JNZ, A::To(loop));
  a.Emit(Op::MOV, R(3), R(1));
  a.Emit(Op::ADD, R(3), R(6));
  a.Emit(Op::MOV, R(0), Mem(1));
  a.Emit(Op::CMP, R(0), Imm(kX86ModuloSpan));
  a.Emit(Op::JB, A::To(positive));
  // Negative operands become absolute when the target is not before 0.
  a.Emit(Op::TEST, R(0), R(0));
  a.Emit(Op::JNS, A::To(next));
  a.Emit(Op::MOV, R(2), R(0));
  a.Emit(Op::ADD, R(2), R(3));
  a.Emit(Op::JS, A::To(next));
  a.Emit(Op::ADD, R(0), Imm(kX86ModuloSpan));
  a.Emit(Op::MOV, Mem(1), R(0));
  a.Emit(Op::JMP, A::To(next));
  a.Bind(positive);
  a.Emit(Op::SUB, R(0), R(3));
  a.Emit(Op::MOV, Mem(1), R(0));
  a.Bind(next);
  a.Emit(Op::ADD, R(1), Imm(4));
  a.Emit(Op::JMP, A::To(loop));
  a.Bind(done);
  a.Emit(Op::RET);
  return a.Finish();
}

}  // namespace zeq
