/*
 * Tests FilterMachine, which runs bytecode produced by BytecodeAssembler. PrepareProgram parses
 * the bytes into Instruction records in a FilterProgram. ExecuteProgram runs those records over
 * eight registers, a flags word and memory whose addresses are masked. RunFilter lays out the
 * global area, runs a program and reports its output region. The fixture allocates and zeroes
 * memory, including the spare bytes, before each test. Prepare assembles and parses; Execute
 * starts with r7 at kFilterStackTop so that a RET on the empty stack ends the run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "decode/filter_machine.h"
#include "zeqpack/lib/filters/bytecode_assembler.h"

namespace zeq {
namespace {

// Flag bits as the cases use them: carry is bit 0, zero is bit 1, and sign is the top bit.
constexpr uint32_t kCarry = 1, kZero = 2, kSign = 0x80000000u;

class FilterMachineTest : public ::testing::Test {
 protected:
  // EnsureMemory must run before memory() is written. Clearing the spare bytes too lets later
  // tests check that they stay untouched.
  void SetUp() override {
    machine.EnsureMemory();
    std::memset(machine.memory(), 0, kFilterMemorySize + kFilterMemorySpare);
  }

  // Parsed operands point into this machine's registers, so a program prepared here belongs to
  // this fixture's machine.
  void Prepare(const BytecodeAssembler& assembler) {
    std::vector<uint8_t> code = assembler.Finish();
    machine.PrepareProgram(code.data(), code.size(), program);
  }

  // Runs with an empty stack, so that the final RET ends the run.
  bool Execute() {
    machine.regs[7] = kFilterStackTop;
    return machine.ExecuteProgram(program.commands.data(), program.commandCount);
  }

  // A program ready for RunFilter: the 64-byte global block a record makes.
  void MakeGlobalBlock(uint32_t regionLength) {
    // Words 0 to 6 take initialRegs[0..6], and the region length goes at offset
    // kGlobalOutputLength.
    program.globalBlock.assign(64, 0);
    for (int k = 0; k < 7; ++k)
      std::memcpy(&program.globalBlock[4 * k], &program.initialRegs[k], 4);
    std::memcpy(&program.globalBlock[kGlobalOutputLength], &regionLength, 4);
  }

  FilterMachine machine;
  FilterProgram program;
};

// Whatever the check byte says, bytecode without instructions parses to a single RET with no
// static data.
TEST_F(FilterMachineTest, BytecodeWithoutInstructionsIsALoneReturn) {
  const std::vector<std::vector<uint8_t>> codes = {
      {0x00},              // checksum of no bytes is 0
      {0x01},              // wrong checksum
      {0x12, 0x34, 0x56},  // wrong checksum: 0x34 ^ 0x56 = 0x62
  };
  for (const auto& code : codes) {
    machine.PrepareProgram(code.data(), code.size(), program);
    ASSERT_EQ(program.commandCount, 1);
    EXPECT_EQ(program.commands[0].opcode, uint32_t(FilterOp::RET));
    EXPECT_TRUE(program.constData.empty());
  }
  // Null bytecode of length zero also parses to one RET.
  machine.PrepareProgram(nullptr, 0, program);
  EXPECT_EQ(program.commandCount, 1);
}

TEST_F(FilterMachineTest, ParsesOperandFormsAndStaticData) {
  BytecodeAssembler a;
  a.SetConstData({1, 2, 3});
  a.Emit(FilterOp::MOV, R(3), Imm(0x12345678));
  a.EmitByte(FilterOp::ADD, Mem(5), Imm(0xAB));
  a.Emit(FilterOp::SUB, Mem(6, 300), MemAt(0x3C040));
  a.Emit(FilterOp::PUSHA);
  Prepare(a);
  // Bits left in the last byte may add a MOV between immediates before the RET.
  ASSERT_GE(program.commandCount, 5);
  EXPECT_EQ(program.constData, (std::vector<uint8_t>{1, 2, 3}));

  const Instruction* c = program.commands.data();
  EXPECT_EQ(c[0].operand1.kind, OperandRegister);
  // A register operand points straight at the register, and an immediate points at its own value
  // field, so both are read through target in the same way.
  EXPECT_EQ(c[0].operand1.target, &machine.regs[3]);
  EXPECT_EQ(c[0].operand2.kind, OperandImmediate);
  EXPECT_EQ(c[0].operand2.value, 0x12345678u);
  EXPECT_EQ(c[0].operand2.target, &c[0].operand2.value);
  EXPECT_FALSE(c[0].bytewise);

  EXPECT_TRUE(c[1].bytewise);
  EXPECT_EQ(c[1].operand1.kind, OperandMemory);
  // A memory operand keeps its register in target and its displacement in base: Mem(5) has base 0,
  // and Mem(6, 300) has base 300.
  EXPECT_EQ(c[1].operand1.target, &machine.regs[5]);
  EXPECT_EQ(c[1].operand1.base, 0u);
  EXPECT_EQ(c[1].operand2.value, 0xABu);

  EXPECT_EQ(c[2].operand1.kind, OperandMemory);
  EXPECT_EQ(c[2].operand1.target, &machine.regs[6]);
  EXPECT_EQ(c[2].operand1.base, 300u);
  EXPECT_EQ(c[2].operand2.kind, OperandMemory);
  EXPECT_EQ(c[2].operand2.base, 0x3C040u);
  // An absolute address keeps the address in base and points target at its own value.
  EXPECT_EQ(c[2].operand2.target, &c[2].operand2.value);

  EXPECT_EQ(c[3].opcode, uint32_t(FilterOp::PUSHA));
  EXPECT_EQ(c[program.commandCount - 1].opcode, uint32_t(FilterOp::RET));
}

TEST_F(FilterMachineTest, ConvertsJumpDistances) {
  struct Case {
    uint32_t encoded;
    // The expected absolute command index for a jump placed at index 3: encoded 5 gives 8, 16
    // gives 11, and 256 gives 0.
    uint32_t target;  // for a jump in instruction 3
  } cases[] = {
      {5, 8},   {0, 3},     {10, 0xFFFFFFFDu},  {8, 0xFFFFFFFBu},
      {16, 11}, {135, 130}, {136, 0xFFFFFF83u}, {255, 0xFFFFFFFAu},
      {256, 0}, {300, 44},  {0xFFFFFFFEu, 1},
  };
  for (const Case& c : cases) {
    BytecodeAssembler a;
    for (int k = 0; k < 3; ++k) a.Emit(FilterOp::IDLE);
    a.Emit(FilterOp::JMP, RawJump(c.encoded));
    a.Emit(FilterOp::CALL, RawJump(c.encoded));
    a.Emit(FilterOp::PUSH, Imm(c.encoded));  // not a transfer: kept as written
    Prepare(a);
    ASSERT_GE(program.commandCount, 7);
    EXPECT_EQ(program.commands[3].operand1.value, c.target) << c.encoded;
    // CALL sits one index later. Encodings whose signed value is below 256 are relative and land
    // one further on; 256 and up are absolute and land on the same index.
    EXPECT_EQ(program.commands[4].operand1.value, c.target + (int32_t(c.encoded) >= 256 ? 0 : 1))
        << c.encoded;
    EXPECT_EQ(program.commands[5].operand1.value, c.encoded);
  }
}

TEST_F(FilterMachineTest, AssemblerJumpsReachTheirLabels) {
  BytecodeAssembler a;
  // One forward label (far) and one backward label (back).
  uint32_t far = a.NewLabel(), back = a.NewLabel();
  a.Emit(FilterOp::JMP, BytecodeAssembler::To(far));
  a.Bind(back);
  for (int k = 0; k < 200; ++k) a.Emit(FilterOp::INC, R(1));
  a.Bind(far);
  a.Emit(FilterOp::INC, R(0));
  a.Emit(FilterOp::CMP, R(0), Imm(2));
  a.Emit(FilterOp::JB, BytecodeAssembler::To(back));
  Prepare(a);
  // The JMP at index 0 skips 200 INCs to reach index 201, and the JB at index 203 goes back to
  // index 1.
  EXPECT_EQ(program.commands[0].operand1.value, 201u);
  EXPECT_EQ(program.commands[203].operand1.value, 1u);
  EXPECT_TRUE(Execute());
  // Trace: the JMP skips the INCs, r0 becomes 1, and CMP 1,2 sets carry, so JB runs the 200 INCs
  // once. Then r0 becomes 2 and no carry ends the loop.
  EXPECT_EQ(machine.regs[0], 2u);
  EXPECT_EQ(machine.regs[1], 200u);
}

struct FlagCase {
  FilterOp op;
  bool bytewise;
  uint32_t a, b, flagsIn;
  uint32_t result, flagsOut;
};

TEST_F(FilterMachineTest, ArithmeticResultsAndFlags) {
  // Preset flags with none of carry, zero or sign set, so any op that rewrites the flags shows up.
  const uint32_t keep = 0x5A5A0000u;  // flags preset for ops that leave them alone
  // From the rows: arithmetic, logic and shift ops replace the flags with carry, zero and sign
  // taken from their result. MOV, NOT, MUL, DIV, MOVZX and MOVSX leave the flags alone, and DIV by
  // zero leaves the destination unchanged.
  const FlagCase cases[] = {
      {FilterOp::CMP, false, 5, 5, 0, 5, kZero},
      {FilterOp::CMP, false, 1, 2, 0, 1, kCarry | kSign},
      {FilterOp::CMP, false, 2, 1, kCarry, 2, 0},
      {FilterOp::CMP, true, 1, 2, 0, 1, kCarry | kSign},
      {FilterOp::ADD, false, 0xFFFFFFFF, 1, 0, 0, kZero},
      {FilterOp::ADD, false, 0xFFFFFFFF, 2, 0, 1, kCarry},
      {FilterOp::ADD, false, 0x7FFFFFFF, 1, 0, 0x80000000, kSign},
      {FilterOp::ADD, true, 0x80, 0x80, kCarry, 0, 0},
      {FilterOp::ADD, true, 0xFF, 0x01, 0, 0, 0},
      {FilterOp::SUB, false, 1, 2, 0, 0xFFFFFFFF, kCarry | kSign},
      {FilterOp::SUB, false, 7, 7, 0, 0, kZero},
      {FilterOp::SUB, true, 1, 2, 0, 0xFF, kCarry | kSign},
      {FilterOp::INC, false, 0xFFFFFFFF, 0, kCarry, 0, kZero},
      {FilterOp::INC, true, 0xFF, 0, 0, 0, 0},
      {FilterOp::DEC, false, 0, 0, 0, 0xFFFFFFFF, kSign},
      {FilterOp::DEC, true, 0, 0, 0, 0xFF, kSign},
      {FilterOp::XOR, false, 0x1234, 0x1234, kCarry, 0, kZero},
      {FilterOp::OR, false, 0x80000000, 0, kCarry, 0x80000000, kSign},
      {FilterOp::AND, false, 0xF0F0, 0x0FF0, 0, 0x00F0, 0},
      {FilterOp::TEST, false, 0xF0, 0x0F, 0, 0xF0, kZero},
      {FilterOp::TEST, false, 0x80000001, 0x80000000, 0, 0x80000001, kSign},
      {FilterOp::SHL, false, 0x80000001, 1, 0, 2, kCarry},
      {FilterOp::SHL, false, 1, 0, 0, 1, kCarry},  // carry looks at a << 31
      {FilterOp::SHL, false, 0x40000000, 1, 0, 0x80000000, kSign},
      {FilterOp::SHL, true, 0x81, 1, 0, 0x02, 0},
      {FilterOp::SHR, false, 3, 1, 0, 1, kCarry},
      {FilterOp::SHR, false, 2, 2, 0, 0, kZero | kCarry},
      {FilterOp::SHR, false, 0x80000000, 33, 0, 0x40000000, 0},  // count masked to 1
      {FilterOp::SAR, false, 0x80000000, 4, 0, 0xF8000000, kSign},
      {FilterOp::SAR, false, 0x80000008, 4, 0, 0xF8000000, kSign | kCarry},
      {FilterOp::SAR, true, 0x80, 1, 0, 0x40, 0},
      {FilterOp::NEG, false, 1, 0, 0, 0xFFFFFFFF, kSign | kCarry},
      {FilterOp::NEG, false, 0, 0, kCarry, 0, kZero},
      {FilterOp::NEG, false, 0x80000001, 0, 0, 0x7FFFFFFF, kCarry},
      {FilterOp::NEG, true, 1, 0, 0, 0xFF, kSign | kCarry},
      {FilterOp::ADC, false, 1, 1, 0, 2, 0},
      {FilterOp::ADC, false, 1, 1, kCarry, 3, 0},
      {FilterOp::ADC, false, 0xFFFFFFFF, 0, kCarry, 0, kZero},
      {FilterOp::ADC, false, 5, 0xFFFFFFFF, kCarry, 5, kCarry},
      {FilterOp::ADC, false, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFE, kCarry | kSign},
      {FilterOp::SBB, false, 5, 0xFFFFFFFF, kCarry, 5, kCarry},
      {FilterOp::SBB, false, 0, 0, kCarry, 0xFFFFFFFF, kCarry | kSign},
      {FilterOp::SBB, false, 9, 3, kCarry, 5, 0},
      {FilterOp::SBB, true, 0, 0, kCarry, 0xFF, kCarry | kSign},
      {FilterOp::MOV, false, 1, 0xCAFEBABE, keep, 0xCAFEBABE, keep},
      {FilterOp::MOV, true, 0x11223344, 0xCAFEBABE, keep, 0x112233BE, keep},
      {FilterOp::NOT, false, 0x0F, 0, keep, 0xFFFFFFF0, keep},
      {FilterOp::NOT, true, 0x1234560F, 0, keep, 0x123456F0, keep},
      {FilterOp::MUL, false, 0x10001, 0x10001, keep, 0x20001, keep},
      {FilterOp::MUL, true, 0x10, 0x11, keep, 0x10, keep},
      {FilterOp::DIV, false, 7, 2, keep, 3, keep},
      {FilterOp::DIV, false, 7, 0, keep, 7, keep},
      {FilterOp::DIV, true, 0x1FF, 0x10, keep, 0x10F, keep},
      {FilterOp::MOVZX, false, 0xFFFFFFFF, 0x1280, keep, 0x80, keep},
      {FilterOp::MOVSX, false, 0, 0x1280, keep, 0xFFFFFF80, keep},
      {FilterOp::MOVSX, false, 0, 0x127F, keep, 0x7F, keep},
  };
  // Destination and source are absolute addresses; each case rewrites both words before it runs.
  constexpr uint32_t kA = 0x1000, kB = 0x2000;
  for (const FlagCase& c : cases) {
    BytecodeAssembler a;
    if (c.bytewise) {
      a.EmitByte(c.op, MemAt(kA), MemAt(kB));
    } else {
      a.Emit(c.op, MemAt(kA), MemAt(kB));
    }
    Prepare(a);
    machine.WriteMemory32(kA, c.a);
    machine.WriteMemory32(kB, c.b);
    machine.flags = c.flagsIn;
    ASSERT_TRUE(Execute());
    SCOPED_TRACE(::testing::Message() << "op " << uint32_t(c.op) << " byte " << c.bytewise << " a "
                                      << c.a << " b " << c.b);
    uint32_t expected = c.result;
    // A bytewise op writes only the low byte, so the rest of the expected word is a's upper three
    // bytes.
    if (c.bytewise) expected = (c.a & 0xFFFFFF00u) | (c.result & 0xFF);
    EXPECT_EQ(machine.ReadMemory32(kA), expected);
    EXPECT_EQ(machine.flags, c.flagsOut);
  }
}

TEST_F(FilterMachineTest, RegisterOperandsWorkLikeMemory) {
  BytecodeAssembler a;
  a.Emit(FilterOp::MOV, R(0), Imm(40));
  a.Emit(FilterOp::MOV, R(1), Imm(2));
  a.Emit(FilterOp::ADD, R(0), R(1));
  // After ADD, r0 is 42 and r1 is 2; XCHG swaps them.
  a.Emit(FilterOp::XCHG, R(0), R(1));
  a.Emit(FilterOp::MOV, Mem(1, 0x10), R(0));  // address r1 + 0x10 = 42 + 16
  Prepare(a);
  ASSERT_TRUE(Execute());
  EXPECT_EQ(machine.regs[0], 2u);
  EXPECT_EQ(machine.regs[1], 42u);
  EXPECT_EQ(machine.ReadMemory32(58), 2u);
}

TEST_F(FilterMachineTest, MemoryAccessesAreMasked) {
  BytecodeAssembler a;
  // 0x40010 lands at 0x10 once the address is masked.
  a.Emit(FilterOp::MOV, MemAt(0x40010), Imm(0x11223344));
  a.Emit(FilterOp::MOV, R(2), Imm(0xFFFFFFF0u));
  // 0xFFFFFFF0 + 0x20 overflows to 0x10, and the byte store replaces only the low byte there,
  // giving 0x11223399.
  a.EmitByte(FilterOp::MOV, Mem(2, 0x20), Imm(0x99));  // wraps to address 0x10
  // A word at 0x3FFFF runs into the spare bytes instead of wrapping, and reading it back returns
  // all four bytes.
  a.Emit(FilterOp::MOV, MemAt(0x3FFFF), Imm(0xA1B2C3D4));
  a.Emit(FilterOp::MOV, R(3), MemAt(0x3FFFF));
  Prepare(a);
  ASSERT_TRUE(Execute());
  EXPECT_EQ(machine.ReadMemory32(0x10), 0x11223399u);
  EXPECT_EQ(machine.memory()[0x3FFFF], 0xD4);
  EXPECT_EQ(machine.regs[3], 0xA1B2C3D4u);  // through the spare bytes
}

// From the rows: JB and JAE test carry, JBE jumps on carry or zero, JA jumps on neither, and JZ,
// JNZ, JS and JNS test their single bits.
TEST_F(FilterMachineTest, ConditionalJumpsFollowTheFlags) {
  struct Case {
    FilterOp jump;
    uint32_t flags;
    bool taken;
  } cases[] = {
      {FilterOp::JZ, kZero, true},   {FilterOp::JZ, 0, false},       {FilterOp::JNZ, kZero, false},
      {FilterOp::JNZ, kCarry, true}, {FilterOp::JS, kSign, true},    {FilterOp::JS, kCarry, false},
      {FilterOp::JNS, kSign, false}, {FilterOp::JNS, 0, true},       {FilterOp::JB, kCarry, true},
      {FilterOp::JB, kZero, false},  {FilterOp::JAE, kCarry, false}, {FilterOp::JAE, kSign, true},
      {FilterOp::JBE, kZero, true},  {FilterOp::JBE, kCarry, true},  {FilterOp::JBE, kSign, false},
      {FilterOp::JA, 0, true},       {FilterOp::JA, kZero, false},   {FilterOp::JA, kCarry, false},
      {FilterOp::JMP, 0, true},
  };
  for (const Case& c : cases) {
    BytecodeAssembler a;
    uint32_t skip = a.NewLabel();
    a.Emit(c.jump, BytecodeAssembler::To(skip));
    // This runs only when the jump is not taken, so r0 shows which way the jump went.
    a.Emit(FilterOp::MOV, R(0), Imm(1));
    a.Bind(skip);
    a.Emit(FilterOp::IDLE);
    Prepare(a);
    machine.regs[0] = 0;
    machine.flags = c.flags;
    ASSERT_TRUE(Execute());
    EXPECT_EQ(machine.regs[0], c.taken ? 0u : 1u) << uint32_t(c.jump) << " " << c.flags;
  }
}

TEST_F(FilterMachineTest, CallReturnsToTheNextInstruction) {
  BytecodeAssembler a;
  uint32_t sub = a.NewLabel(), end = a.NewLabel();
  a.Emit(FilterOp::CALL, BytecodeAssembler::To(sub));
  a.Emit(FilterOp::MOV, R(0), Imm(1));
  a.Emit(FilterOp::JMP, BytecodeAssembler::To(end));
  a.Bind(sub);
  // Inside the call, r7 has dropped by one 4-byte word.
  a.Emit(FilterOp::MOV, R(1), R(7));
  // The pushed word is the index of the instruction after CALL, which is 1.
  a.Emit(FilterOp::MOV, R(2), Mem(7));
  a.Emit(FilterOp::RET);
  a.Bind(end);
  a.Emit(FilterOp::MOV, R(3), R(7));
  Prepare(a);
  ASSERT_TRUE(Execute());
  EXPECT_EQ(machine.regs[0], 1u);
  EXPECT_EQ(machine.regs[1], kFilterStackTop - 4);
  EXPECT_EQ(machine.regs[2], 1u);  // the return index
  EXPECT_EQ(machine.regs[3], kFilterStackTop);
}

TEST_F(FilterMachineTest, ReturnWithEmptyStackEndsTheRun) {
  BytecodeAssembler a;
  a.Emit(FilterOp::RET);
  // Never reached, because RET on the empty stack stops the run first.
  a.Emit(FilterOp::MOV, R(0), Imm(9));
  Prepare(a);
  machine.regs[0] = 0;
  machine.regs[7] = kFilterStackTop;
  EXPECT_TRUE(Execute());
  EXPECT_EQ(machine.regs[0], 0u);

  // A return address at or beyond the count ends the run as well.
  BytecodeAssembler b;
  // RET pops 1000, an index past the last command, which ends the run successfully.
  b.Emit(FilterOp::PUSH, Imm(1000));
  b.Emit(FilterOp::RET);
  b.Emit(FilterOp::MOV, R(0), Imm(9));
  Prepare(b);
  machine.regs[7] = kFilterStackTop;
  EXPECT_TRUE(Execute());
  EXPECT_EQ(machine.regs[0], 0u);
}

TEST_F(FilterMachineTest, PushaPopaRestoresAllRegisters) {
  BytecodeAssembler a;
  a.Emit(FilterOp::PUSHA);
  for (uint32_t r = 0; r < 7; ++r) a.Emit(FilterOp::MOV, R(r), Imm(0xDEAD0000u + r));
  // r7 after PUSHA is stored at 0x100 to show that eight words (32 bytes) were pushed.
  a.Emit(FilterOp::MOV, R(0), R(7));
  a.Emit(FilterOp::MOV, MemAt(0x100), R(0));
  a.Emit(FilterOp::POPA);
  Prepare(a);
  const uint32_t initial[8] = {10, 11, 12, 13, 14, 15, 16, 0x3F000};
  std::memcpy(machine.regs, initial, sizeof(initial));
  // The trailing RET is left out so that its pop cannot change r7 after POPA restored it.
  ASSERT_TRUE(machine.ExecuteProgram(program.commands.data(), program.commandCount - 1));
  for (int r = 0; r < 8; ++r) EXPECT_EQ(machine.regs[r], initial[r]) << r;
  EXPECT_EQ(machine.ReadMemory32(0x100), 0x3F000u - 32);
  // PUSHA stores r0 at the highest address and r7 (its value before the push) 32 bytes down.
  EXPECT_EQ(machine.ReadMemory32(0x3F000 - 4), 10u);        // r0 first
  EXPECT_EQ(machine.ReadMemory32(0x3F000 - 32), 0x3F000u);  // r7 last
}

TEST_F(FilterMachineTest, PushPopAndFlagsThroughTheStack) {
  BytecodeAssembler a;
  a.Emit(FilterOp::PUSH, Imm(0x1234));
  // PUSHF pushes the flags (kZero) above 0x1234, so the two POPs return them in reverse order.
  a.Emit(FilterOp::PUSHF);
  a.Emit(FilterOp::POP, R(1));
  a.Emit(FilterOp::POP, R(2));
  a.Emit(FilterOp::PUSH, Imm(kCarry | kSign));
  a.Emit(FilterOp::POPF);
  Prepare(a);
  machine.regs[7] = kFilterStackTop;
  machine.flags = kZero;
  ASSERT_TRUE(Execute());
  EXPECT_EQ(machine.regs[1], kZero);
  EXPECT_EQ(machine.regs[2], 0x1234u);
  EXPECT_EQ(machine.flags, kCarry | kSign);
  EXPECT_EQ(machine.regs[7], kFilterStackTop);
}

// A jump target past the last command ends the run with success, without running what follows.
TEST_F(FilterMachineTest, JumpBeyondTheProgramEndsSuccessfully) {
  BytecodeAssembler a;
  for (int k = 0; k < 3; ++k) a.Emit(FilterOp::IDLE);
  a.Emit(FilterOp::JMP, RawJump(10));  // -6 + 3: far beyond the count
  a.Emit(FilterOp::MOV, R(0), Imm(9));
  Prepare(a);
  machine.regs[0] = 0;
  EXPECT_TRUE(Execute());
  EXPECT_EQ(machine.regs[0], 0u);
}

TEST_F(FilterMachineTest, StepBudgetEndsAnEndlessLoop) {
  BytecodeAssembler a;
  uint32_t loop = a.NewLabel();
  a.Bind(loop);
  a.Emit(FilterOp::INC, R(0));
  a.Emit(FilterOp::JMP, BytecodeAssembler::To(loop));
  Prepare(a);
  machine.regs[0] = 0;
  // Execute returns false once the step budget runs out.
  EXPECT_FALSE(Execute());
  // Two steps per round; the jump that brings the budget to 0 fails.
  EXPECT_EQ(machine.regs[0], uint32_t(kFilterStepBudget / 2));
}

TEST_F(FilterMachineTest, ImmediateDestinationsChangeTheStoredProgram) {
  BytecodeAssembler a;
  // INC on an immediate writes into the stored instruction's own value field, so the change
  // persists: two runs take 5 to 7.
  a.Emit(FilterOp::INC, Imm(5));
  a.Emit(FilterOp::MOV, R(0), Imm(0));
  Prepare(a);
  ASSERT_TRUE(Execute());
  ASSERT_TRUE(Execute());
  EXPECT_EQ(program.commands[0].operand1.value, 7u);
}

TEST_F(FilterMachineTest, RunFilterSetsUpTheGlobalAreaAndReadsTheOutput) {
  BytecodeAssembler a;
  a.SetConstData({0xC1, 0xC2});
  // Report where the registers, flags and the global area stood at the start.
  a.Emit(FilterOp::MOV, MemAt(0x1000), R(7));
  a.Emit(FilterOp::PUSHF);
  a.Emit(FilterOp::POP, MemAt(0x1004));
  a.Emit(FilterOp::MOV, MemAt(0x1008), R(6));
  a.Emit(FilterOp::MOV, MemAt(0x100C), R(2));
  // The words at 0x3C020 and 0x3C01C become the reported output start (0x100) and output length
  // (0x20).
  a.Emit(FilterOp::MOV, MemAt(0x3C020), Imm(0x100));
  a.Emit(FilterOp::MOV, MemAt(0x3C01C), Imm(0x20));
  Prepare(a);
  program.initialRegs[2] = 0xABCD;
  MakeGlobalBlock(0x40);
  // Bytes past the 64-byte block are placed right after it; the 70th byte lands at 0x3C045.
  program.globalBlock.resize(70, 0x77);  // user data
  machine.flags = 0xFFFF;
  // The low 32 bits, 0x23456789, go to r6, to word 0x3C024 and to initialRegs[6]; the high part,
  // 1, lands at 0x3C028.
  machine.RunFilter(program, 0x123456789ull);

  const uint8_t* m = machine.memory();
  // At the start r7 is kFilterStackTop and the flags are 0, even though 0xFFFF was preset.
  EXPECT_EQ(machine.ReadMemory32(0x1000), kFilterStackTop);
  EXPECT_EQ(machine.ReadMemory32(0x1004), 0u);
  EXPECT_EQ(machine.ReadMemory32(0x1008), 0x23456789u);
  EXPECT_EQ(machine.ReadMemory32(0x100C), 0xABCDu);
  EXPECT_EQ(machine.ReadMemory32(0x3C008), 0xABCDu);
  EXPECT_EQ(machine.ReadMemory32(0x3C024), 0x23456789u);
  EXPECT_EQ(machine.ReadMemory32(0x3C028), 1u);
  EXPECT_EQ(m[0x3C045], 0x77);
  EXPECT_EQ(m[0x3C046], 0xC1);  // static data follows the global block
  EXPECT_EQ(m[0x3C047], 0xC2);
  EXPECT_EQ(program.outputStart, m + 0x100);
  EXPECT_EQ(program.outputLength, 0x20u);
  EXPECT_EQ(program.initialRegs[6], 0x23456789u);
}

TEST_F(FilterMachineTest, RunFilterRejectsOutputBeyondMemory) {
  BytecodeAssembler a;
  // A region of 0x100 bytes at 0x3FF00 is rejected: the start falls back to memory() and the
  // length becomes 0.
  a.Emit(FilterOp::MOV, MemAt(0x3C020), Imm(0x3FF00));
  a.Emit(FilterOp::MOV, MemAt(0x3C01C), Imm(0x100));
  Prepare(a);
  MakeGlobalBlock(0x10);
  machine.RunFilter(program, 0);
  EXPECT_EQ(program.outputStart, machine.memory());
  EXPECT_EQ(program.outputLength, 0u);
}

TEST_F(FilterMachineTest, RunFilterWithoutGlobalBlockDoesNothing) {
  BytecodeAssembler a;
  a.Emit(FilterOp::MOV, MemAt(0x10), Imm(1));
  Prepare(a);
  // With an empty global block RunFilter returns at once: nothing runs and outputLength keeps its
  // old value.
  program.outputLength = 1234;
  machine.RunFilter(program, 0);
  EXPECT_EQ(program.outputLength, 1234u);
  EXPECT_EQ(machine.ReadMemory32(0x10), 0u);
}

TEST_F(FilterMachineTest, FailedRunDisablesTheProgramAndStillDeliversOutput) {
  BytecodeAssembler a;
  uint32_t loop = a.NewLabel();
  a.Emit(FilterOp::MOV, MemAt(0x3C020), Imm(8));
  a.Bind(loop);
  a.Emit(FilterOp::JMP, BytecodeAssembler::To(loop));
  Prepare(a);
  MakeGlobalBlock(16);
  // The endless loop uses up the budget. The first command becomes RET, yet the output still comes
  // from the global area: position 8, and length 16 from the block.
  machine.RunFilter(program, 0);
  EXPECT_EQ(program.commands[0].opcode, uint32_t(FilterOp::RET));
  EXPECT_EQ(program.outputStart, machine.memory() + 8);
  EXPECT_EQ(program.outputLength, 16u);

  // The next run of the same program returns at once.
  machine.WriteMemory32(kFilterGlobalAddress + kGlobalOutputPosition, 0);
  MakeGlobalBlock(4);
  machine.RunFilter(program, 0);
  EXPECT_EQ(program.outputStart, machine.memory());
  EXPECT_EQ(program.outputLength, 4u);
}

TEST_F(FilterMachineTest, PendingProgramRunsTheParentCommands) {
  BytecodeAssembler a;
  a.Emit(FilterOp::ADD, MemAt(0), Imm(1));
  Prepare(a);
  FilterProgram pending;
  // A program with no commands of its own runs its parent's commands, so two runs add 1 twice.
  pending.parentCommands = program.commands.data();
  pending.commandCount = program.commandCount;
  pending.globalBlock.assign(64, 0);
  machine.RunFilter(pending, 0);
  machine.RunFilter(pending, 0);
  EXPECT_EQ(machine.ReadMemory32(0), 2u);
}

TEST_F(FilterMachineTest, StoreInMemoryClipsAtTheEnd) {
  std::vector<uint8_t> data(100, 0xEE);
  // Only the 10 bytes that fit before the end are stored.
  machine.StoreInMemory(kFilterMemorySize - 10, data.data(), data.size());
  EXPECT_EQ(machine.memory()[kFilterMemorySize - 1], 0xEE);
  EXPECT_EQ(machine.memory()[kFilterMemorySize], 0);                   // spare bytes untouched
  // A start at the end of memory stores nothing.
  machine.StoreInMemory(kFilterMemorySize, data.data(), data.size());  // ignored
  // Overlapping move inside memory.
  for (int k = 0; k < 8; ++k) machine.memory()[k] = uint8_t(k);
  // Copying bytes 0..5 onto 2..7 must behave like a move, giving 0,1,0,1,2,3,4,5.
  machine.StoreInMemory(2, machine.memory(), 6);
  EXPECT_EQ(machine.memory()[2], 0);
  EXPECT_EQ(machine.memory()[7], 5);
}

}  // namespace
}  // namespace zeq
