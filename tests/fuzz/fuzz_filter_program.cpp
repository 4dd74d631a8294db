// Filter bytecode parsed and run on a zeroed region: every access stays in
// the machine's memory and every run ends within its step budget.
#include <cstddef>
#include <cstdint>

#include "decode/filter_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zeq::FilterMachine machine;
  machine.EnsureMemory();
  zeq::FilterProgram program;
  machine.PrepareProgram(data, size, program);
  program.globalBlock.assign(0x40, 0);
  program.globalBlock[0x1C] = 0x10;  // a small region, so that loops over it end quickly
  machine.RunFilter(program, 0);
  return 0;
}
