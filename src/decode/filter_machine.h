// The filter machine: a 32-bit register machine with 256 KB of masked memory
// that runs filter programs over a region of the window. Programs recognised
// as one of the standard filters (or as our x86 program past 16 MB) run as
// native code instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "decode/filter_program.h"

namespace zeq {

class FilterMachine {
 public:
  FilterMachine() = default;
  FilterMachine(const FilterMachine&) = delete;
  FilterMachine& operator=(const FilterMachine&) = delete;

  // Allocates memory on first use; its contents are kept between runs.
  void EnsureMemory();
  bool HasMemory() const { return memory_ != nullptr; }

  // Copies min(size, 0x40000 - position) bytes to memory + position; nothing
  // when position is outside memory. Overlapping source ranges are allowed.
  void StoreInMemory(uint32_t position, const uint8_t* data, size_t size);

  // Parses bytecode into program.commands, commandCount and constData. The
  // program's operands are bound to this machine's registers.
  void PrepareProgram(const uint8_t* code, size_t size, FilterProgram& program);

  // Runs a prepared program over the region placed at address 0. position is
  // the entry's output count before the region. Sets program.outputStart and
  // program.outputLength (also after a failed run); a program with an empty
  // global block is skipped and its output fields stay as they were.
  void RunFilter(FilterProgram& program, uint64_t position);

  // Interprets count instructions; false when the step budget ran out.
  bool ExecuteProgram(Instruction* instructions, int32_t count);

  uint8_t* memory() { return memory_.get(); }
  const uint8_t* memory() const { return memory_.get(); }
  uint32_t ReadMemory32(uint32_t address) const;
  void WriteMemory32(uint32_t address, uint32_t value);

  uint32_t regs[8] = {};
  uint32_t flags = 0;

 private:
  std::unique_ptr<uint8_t[]> memory_;
};

}  // namespace zeq
