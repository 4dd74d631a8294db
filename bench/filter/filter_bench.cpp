// Times the native standard filters against the interpreter running an
// equivalent bytecode loop over the same region, in MB/s of region data.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "decode/filter_machine.h"
#include "zeqpack/lib/filters/bytecode_assembler.h"
#include "zeqpack/lib/filters/filter_bytecode.h"
#include "zeqpack/lib/filters/filter_transforms.h"

using namespace zeq;

namespace {

using Bytes = std::vector<uint8_t>;

// Prepares the program once, then times every round; each round copies the region back to memory
// offset 0 so every run starts from the same input. The result is region bytes times rounds over
// seconds, in millions: 0x1D000 (118784) bytes times 50 rounds in 0.5 s gives about 11.9 MB/s.
double RunMBps(FilterMachine& machine, const Bytes& code, const Bytes& region, uint32_t r0,
               int rounds) {
  FilterProgram program;
  machine.PrepareProgram(code.data(), code.size(), program);
  // Register 0 carries the filter's parameter (channels or width from the row), and register 4
  // carries the region length.
  program.initialRegs[0] = r0;
  program.initialRegs[4] = uint32_t(region.size());
  program.globalBlock.assign(64, 0);
  uint32_t length = uint32_t(region.size());
  // The output length goes into the 64-byte global block as 4 bytes in host order.
  std::memcpy(&program.globalBlock[kGlobalOutputLength], &length, 4);
  auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < rounds; ++k) {
    machine.StoreInMemory(0, region.data(), region.size());
    machine.RunFilter(program, 0);
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return double(region.size()) * rounds / s / 1e6;
}

// Interpreted per-channel delta with one channel: the same work as kind 6.
Bytes InterpretedDelta() {
  BytecodeAssembler a;
  uint32_t loop = a.NewLabel(), done = a.NewLabel();
  a.Emit(FilterOp::MOV, MemAt(0x3C020), R(4));  // output behind the region
  a.Emit(FilterOp::MOV, R(1), Imm(0));          // source index
  // The destination index starts at the region length, so output lies directly behind the input;
  // main reads it back at that offset.
  a.Emit(FilterOp::MOV, R(2), R(4));            // destination
  a.Emit(FilterOp::MOV, R(3), Imm(0));          // previous byte
  a.Bind(loop);
  // The loop ends once the source index reaches the length held in register 4.
  a.Emit(FilterOp::CMP, R(1), R(4));
  a.Emit(FilterOp::JAE, BytecodeAssembler::To(done));
  // The running byte drops by each input byte and is stored, so inputs 5 and 3 give outputs 251 (0
  // − 5 mod 256) and 248.
  a.EmitByte(FilterOp::SUB, R(3), Mem(1));
  a.EmitByte(FilterOp::MOV, Mem(2), R(3));
  a.Emit(FilterOp::INC, R(1));
  a.Emit(FilterOp::INC, R(2));
  a.Emit(FilterOp::JMP, BytecodeAssembler::To(loop));
  a.Bind(done);
  return a.Finish();
}

}  // namespace

int main() {
  FilterMachine machine;
  machine.EnsureMemory();
  std::mt19937 rng(1);
  Bytes code(0x3B000);
  // About one byte in seven is forced to 0xE8, the x86 call opcode, so the call filters find many
  // candidates.
  for (auto& b : code) b = uint8_t(rng() % 7 == 0 ? 0xE8 : rng());
  // Real machine code: this program's own file, repeated to the region size
  // when it is shorter.
  Bytes machineCode;
  if (FILE* self = std::fopen("/proc/self/exe", "rb")) {
    machineCode.resize(0x3B000);
    size_t n = std::fread(machineCode.data(), 1, machineCode.size(), self);
    std::fclose(self);
    // The bytes read are repeated from the start to fill the region: with n = 0x10000, byte
    // 0x10000 copies byte 0. The n > 0 test keeps k − n from reading out of bounds.
    for (size_t k = n; n > 0 && k < machineCode.size(); ++k) machineCode[k] = machineCode[k - n];
    if (n == 0) machineCode = code;
  } else {
    machineCode = code;
  }
  Bytes text(0x1D000);
  // Lower-case letters, with about one in five replaced by an upper-case letter.
  for (auto& b : text) b = uint8_t(rng() % 5 == 0 ? 'A' + rng() % 26 : 'a' + rng() % 26);
  Bytes samples(0x1D000);
  // Values near 128 and 178 that alternate every 40 bytes, each with 0 to 4 added.
  for (size_t k = 0; k < samples.size(); ++k)
    samples[k] = uint8_t(128 + 50 * ((k / 40) % 2) + rng() % 5);

  struct Row {
    const char* name;
    StandardFilterKind kind;
    const Bytes* data;
    uint32_t r0;
  } rows[] = {
      {"x86 call", KindX86Call, &code, 0},
      {"x86 call+jump", KindX86CallJump, &code, 0},
      {"x86 call+jump, exe", KindX86CallJump, &machineCode, 0},
      {"ia64 bundles", KindIa64Branch, &code, 0},
      {"delta (4 ch)", KindDelta, &samples, 4},
      {"rgb (width 3000)", KindRgb, &samples, 3000},
      {"audio (2 ch)", KindAudio, &samples, 2},
      {"upper case", KindUpperCase, &text, 0},
  };
  std::printf("%-20s %12s\n", "native filter", "MB/s");
  for (const Row& row : rows) {
    std::printf("%-20s %12.1f\n", row.name,
                RunMBps(machine, StandardFilterBytecode(row.kind), *row.data, row.r0, 50));
  }
  Bytes region(samples.begin(), samples.end());
  double native = RunMBps(machine, StandardFilterBytecode(KindDelta), region, 1, 50);
  // Saves the native output before the interpreted run overwrites that same memory.
  Bytes nativeOut(machine.memory() + region.size(), machine.memory() + 2 * region.size());
  // Only 5 rounds here, far fewer than the native run's 50.
  double interpreted = RunMBps(machine, InterpretedDelta(), region, 1, 5);
  // If the interpreted output differs from the native output, the program exits with status 1 and
  // prints no timing line.
  if (!std::equal(nativeOut.begin(), nativeOut.end(), machine.memory() + region.size())) {
    std::printf("interpreted delta differs from the native filter\n");
    return 1;
  }
  std::printf("delta 1 ch: native %.1f MB/s, interpreted %.1f MB/s (%.0fx)\n", native, interpreted,
              native / interpreted);
  return 0;
}
