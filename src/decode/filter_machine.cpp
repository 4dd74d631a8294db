/*
 * Manages the filter machine's memory and sets up each filter run. RunFilter loads the registers,
 * the global block and the constant data into memory, runs the program through ExecuteProgram, and
 * then reads the output range back from the global area. Memory is allocated zeroed on first use
 * and kept between runs.
 */
#include "decode/filter_machine.h"

#include "base/byte_order.h"

#include <cstring>
#include <new>

#include "base/error_state.h"

namespace zeq {

namespace {}  // namespace

void FilterMachine::EnsureMemory() {
  if (memory_) return;
  // Cleared once so that no run can observe bytes of another process state.
  memory_.reset(new (std::nothrow) uint8_t[kFilterMemorySize + kFilterMemorySpare]());
  if (!memory_) ReportOutOfMemory();
}

void FilterMachine::StoreInMemory(uint32_t position, const uint8_t* data, size_t size) {
  // A position outside memory is ignored, and a copy that would pass the end is cut short:
  // position kFilterMemorySize - 16 with 100 bytes copies 16.
  if (position >= kFilterMemorySize) return;
  EnsureMemory();
  uint8_t* dest = memory_.get() + position;
  // An empty region may come with no buffer at all.
  if (size == 0 || data == dest) return;
  size_t room = kFilterMemorySize - position;
  std::memmove(dest, data, size < room ? size : room);
}

uint32_t FilterMachine::ReadMemory32(uint32_t address) const {
  // The address wraps through kFilterMemoryMask, and the word is little-endian.
  return LoadLe32(memory_.get() + (address & kFilterMemoryMask));
}

void FilterMachine::WriteMemory32(uint32_t address, uint32_t value) {
  StoreLe32(memory_.get() + (address & kFilterMemoryMask), value);
}

void FilterMachine::RunFilter(FilterProgram& program, uint64_t position) {
  if (program.globalBlock.empty()) return;
  EnsureMemory();
  uint8_t* memory = memory_.get();
  std::vector<uint8_t>& global = program.globalBlock;

  // The position reaches the program in register 6 and also, when the global block is long enough
  // to hold them, as low and high words in that block.
  program.initialRegs[6] = uint32_t(position);
  if (global.size() >= kGlobalPositionHigh + 4) {
    StoreLe32(global.data() + kGlobalPositionLow, uint32_t(position));
    StoreLe32(global.data() + kGlobalPositionHigh, uint32_t(position >> 32));
  }
  for (int k = 0; k < 7; ++k) regs[k] = program.initialRegs[k];

  // Constant data fills whatever part of the global area the global block leaves.
  size_t n = global.size() < kFilterGlobalSize ? global.size() : kFilterGlobalSize;
  std::memcpy(memory + kFilterGlobalAddress, global.data(), n);
  size_t m = kFilterGlobalSize - n;
  if (program.constData.size() < m) m = program.constData.size();
  if (m != 0) std::memcpy(memory + kFilterGlobalAddress + n, program.constData.data(), m);

  regs[7] = kFilterStackTop;
  flags = 0;

  Instruction* list = program.parentCommands ? program.parentCommands : program.commands.data();
  if (list != nullptr && program.commandCount > 0 && !ExecuteProgram(list, program.commandCount)) {
    // A lone RET: later runs of this filter number end at once.
    list[0] = Instruction{};
    list[0].operand1.target = &list[0].operand1.value;
    list[0].operand2.target = &list[0].operand2.value;
  }

  uint32_t pos =
      LoadLe32(memory + kFilterGlobalAddress + kGlobalOutputPosition) & kFilterMemoryMask;
  uint32_t len = LoadLe32(memory + kFilterGlobalAddress + kGlobalOutputLength) & kFilterMemoryMask;
  // A range that reaches the end of memory yields empty output: pos = kFilterMemorySize - 4 with
  // len = 8 gives 0 and 0.
  if (pos + len >= kFilterMemorySize) pos = len = 0;
  program.outputStart = memory + pos;
  program.outputLength = len;
}

}  // namespace zeq
