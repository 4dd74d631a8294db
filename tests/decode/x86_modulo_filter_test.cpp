#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "decode/filter_machine.h"
#include "decode/x86_modulo_filter.h"
#include "zeqpack/lib/filters/bytecode_assembler.h"
#include "zeqpack/lib/filters/segment_x86_program.h"

namespace zeq {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kKinds[] = {KindX86ModuloCall, KindX86ModuloCallJump};

Bytes ProgramOf(uint32_t kind) {
  return X86ModuloBytecode(kind == KindX86ModuloCallJump);
}

// Runs the archiver's program over a region the way a filter record does,
// natively or (its NATIVE instruction made an IDLE) through the interpreter,
// and keeps memory from the region's start to 64 bytes past its end.
class X86ModuloFilterTest : public ::testing::Test {
 protected:
  void SetUp() override { machine.EnsureMemory(); }

  Bytes Run(uint32_t kind, const Bytes& region, uint64_t position, bool interpret) {
    // Opcode bytes past the region, which no scan may act on.
    std::memset(machine.memory(), 0xE8, kFilterMemorySize + kFilterMemorySpare);
    const Bytes code = ProgramOf(kind);
    FilterProgram program;
    machine.PrepareProgram(code.data(), code.size(), program);
    EXPECT_EQ(program.commands[0].opcode, uint32_t(FilterOp::NATIVE));
    if (interpret) program.commands[0].opcode = uint32_t(FilterOp::IDLE);
    program.initialRegs[3] = kFilterGlobalAddress;
    program.initialRegs[4] = uint32_t(region.size());
    program.globalBlock.assign(64, 0);
    for (int k = 0; k < 7; ++k)
      std::memcpy(&program.globalBlock[4 * k], &program.initialRegs[k], 4);
    const uint32_t length = uint32_t(region.size());
    std::memcpy(&program.globalBlock[kGlobalOutputLength], &length, 4);
    machine.StoreInMemory(0, region.data(), region.size());
    machine.RunFilter(program, position);
    EXPECT_EQ(program.outputStart, machine.memory());
    EXPECT_EQ(program.outputLength, length);
    const uint32_t kept = std::min<uint32_t>(length + 64, kFilterGlobalAddress);
    return Bytes(machine.memory(), machine.memory() + kept);
  }

  void ExpectAgreement(uint32_t kind, const Bytes& region, uint64_t position) {
    const Bytes native = Run(kind, region, position, false);
    const Bytes interpreted = Run(kind, region, position, true);
    ASSERT_EQ(native.size(), interpreted.size());
    for (size_t k = 0; k < native.size(); ++k) {
      ASSERT_EQ(native[k], interpreted[k]) << "kind " << kind << " position " << std::hex
                                           << position << " size " << region.size() << " at " << k;
    }
  }

  FilterMachine machine;
};

TEST_F(X86ModuloFilterTest, OnlyTheExactBytecodeIsRecognised) {
  for (uint32_t kind : kKinds) {
    const Bytes code = ProgramOf(kind);
    EXPECT_EQ(FindX86ModuloProgram(code.data(), code.size()), kind);

    FilterMachine machine2;
    FilterProgram program;
    machine2.PrepareProgram(code.data(), code.size(), program);
    EXPECT_EQ(program.commands[0].opcode, uint32_t(FilterOp::NATIVE));
    EXPECT_EQ(program.commands[0].operand1.value, kind);

    // Changed programs, their checksum kept valid, run as written.
    Bytes flipped = code;
    flipped[code.size() / 2] ^= 0x10;
    Bytes longer = code;
    longer.push_back(0);
    Bytes shorter(code.begin(), code.end() - 1);
    for (Bytes changed : {flipped, longer, shorter}) {
      SetBytecodeChecksum(changed);
      EXPECT_EQ(FindX86ModuloProgram(changed.data(), changed.size()), 0u);
      FilterProgram other;
      machine2.PrepareProgram(changed.data(), changed.size(), other);
      EXPECT_NE(other.commands[0].opcode, uint32_t(FilterOp::NATIVE));
    }
  }
}

// Worked through the program's instructions by hand at output count
// 0x1000010, which the program counts as 0x10.
TEST_F(X86ModuloFilterTest, WorkedCallsPast16Megabytes) {
  const Bytes region = {
      0x90,                          //
      0xE8, 0x20, 0x00, 0x00, 0x00,  // offset 2 + 0x10: 0x20 - 0x12 = 0x0E
      0xE8, 0xF0, 0xFF, 0xFF, 0xFF,  // -0x10 + 0x17 >= 0: 0xFFFFF0 + 0x1000000
      0xE8, 0xE0, 0xFF, 0xFF, 0xFF,  // -0x20 + 0x1C < 0: left
      0xE8, 0x00, 0x00, 0x00, 0x01,  // 0x1000000 is no target: left
      0x90,                          //
      0xE8, 0x01, 0x00, 0x00,        // the last four bytes are never opcodes
  };
  Bytes expected = region;
  const Bytes first = {0x0E, 0x00, 0x00, 0x00}, second = {0xF0, 0xFF, 0xFF, 0x00};
  std::copy(first.begin(), first.end(), expected.begin() + 2);
  std::copy(second.begin(), second.end(), expected.begin() + 7);
  for (uint32_t kind : kKinds) {
    for (bool interpret : {false, true}) {
      const Bytes out = Run(kind, region, 0x1000010, interpret);
      EXPECT_EQ(Bytes(out.begin(), out.begin() + region.size()), expected) << kind << interpret;
    }
  }
}

// At output count 0x2FFFFFF (0xFFFFFF modulo 16 MB) the operand's offset is
// 0x1000000: a jump to 0x30 becomes 0x30 - 0x1000000.
TEST_F(X86ModuloFilterTest, WorkedJumpOnlyForTheJumpProgram) {
  const Bytes region = {0xE9, 0x30, 0x00, 0x00, 0x00, 0x90, 0x90};
  for (bool interpret : {false, true}) {
    Bytes out = Run(KindX86ModuloCall, region, 0x2FFFFFF, interpret);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 7), region);
    out = Run(KindX86ModuloCallJump, region, 0x2FFFFFF, interpret);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 7),
              (Bytes{0xE9, 0x30, 0x00, 0x00, 0xFF, 0x90, 0x90}));
  }
}

// The native run does not fall back on the program's own instructions.
TEST_F(X86ModuloFilterTest, RecognisedProgramRunsNatively) {
  const Bytes code = ProgramOf(KindX86ModuloCall);
  FilterProgram program;
  machine.PrepareProgram(code.data(), code.size(), program);
  program.commands[1].opcode = uint32_t(FilterOp::RET);  // the interpreter would do nothing
  program.initialRegs[4] = 8;
  program.globalBlock.assign(64, 0);
  const Bytes region = {0xE8, 0x10, 0, 0, 0, 0x90, 0x90, 0x90};
  machine.StoreInMemory(0, region.data(), region.size());
  machine.RunFilter(program, 0x1000000);
  EXPECT_EQ(machine.memory()[1], 0x0F);
}

// A region size that wraps around memory runs out of steps in the
// interpreter; like any failed program, later runs then end at once, small
// regions that the native code would take included.
TEST_F(X86ModuloFilterTest, FailedRunDisablesTheNativePathToo) {
  const Bytes code = ProgramOf(KindX86ModuloCall);
  FilterProgram program;
  machine.PrepareProgram(code.data(), code.size(), program);
  program.globalBlock.assign(64, 0);
  std::memset(machine.memory(), 0, kFilterMemorySize);
  program.initialRegs[4] = 0x10000000;
  machine.RunFilter(program, 0x1000000);
  EXPECT_EQ(program.commands[0].opcode, uint32_t(FilterOp::RET));

  program.initialRegs[4] = 8;
  const Bytes region = {0xE8, 0x10, 0, 0, 0, 0x90, 0x90, 0x90};
  machine.StoreInMemory(0, region.data(), region.size());
  machine.RunFilter(program, 0x1000000);
  EXPECT_EQ(machine.memory()[1], 0x10);
}

// Operands that fill a region densely, with targets chosen around the edges
// of each rule for the operand's own offset.
Bytes DenseRegion(uint32_t size, uint64_t position, std::mt19937& rng) {
  Bytes region(size);
  for (auto& b : region) b = (rng() % 3 == 0) ? uint8_t(rng()) : ((rng() & 1) ? 0xE8 : 0xE9);
  for (uint32_t at = 0; at + 4 < size; ++at) {
    if (rng() % 2 != 0) continue;
    const uint32_t offset = uint32_t(at + 1 + (position & 0xFFFFFF));
    const uint32_t picks[] = {0,          offset,      offset - 1,      0xFFFFFF,
                              0x1000000,  0u - offset, 0u - offset - 1, 0xFF000000,
                              0x80000000, 0x7FFFFFFF,  0xFFFFFFFF,      uint32_t(rng())};
    const uint32_t value = picks[rng() % std::size(picks)];
    std::memcpy(&region[at + 1], &value, 4);
  }
  return region;
}

TEST_F(X86ModuloFilterTest, NativeAndInterpretedRunsAgree) {
  // Around multiples of 16 MB, and past 4 GB where r6 holds the low half.
  const uint64_t positions[] = {0,           0xFFFFFB,    0x1000000,           0x1000003,
                                0x1FFFFF0,   0x2FFFFFF,   0x7F000010,          0xFFFFFFFE,
                                0x100000000, 0x100FFFFF0, 0x123456789ABCDEFull};
  // Opcodes at every offset of the 16-byte scan and at the last four bytes.
  const uint32_t sizes[] = {0, 1, 4, 5, 6, 8, 9, 15, 16, 17, 20, 21, 31, 32, 33, 37, 48, 100, 4096};
  std::mt19937 rng(18);
  for (uint32_t kind : kKinds) {
    for (uint64_t position : positions) {
      for (uint32_t size : sizes) {
        for (int round = 0; round < 4; ++round) {
          ExpectAgreement(kind, DenseRegion(size, position, rng), position);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// The largest region run natively, and larger ones (reaching the global
// area) that the interpreter runs either way.
TEST_F(X86ModuloFilterTest, NativeAndInterpretedRunsAgreeAtTheSizeLimit) {
  std::mt19937 rng(19);
  for (uint32_t size :
       {kFilterGlobalAddress - 1, kFilterGlobalAddress, kFilterGlobalAddress + 40}) {
    Bytes region = DenseRegion(size, 0x3000005, rng);
    // Calls right below the global area, whose operands end inside it.
    for (uint32_t at = kFilterGlobalAddress - 8; at < kFilterGlobalAddress && at < size; ++at)
      region[at] = 0xE8;
    ExpectAgreement(KindX86ModuloCallJump, region, 0x3000005);
  }
}

}  // namespace
}  // namespace zeq
