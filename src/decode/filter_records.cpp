/*
 * Parses filter records and runs the scheduled filters while the decoder flushes its window.
 * AddFilter resolves a filter number and prepares its bytecode once into the known entry for that
 * number. It then queues a pending entry that carries the initial registers, the global block and
 * a pointer to the known entry's instructions, so known entries must outlive pending ones.
 * FlushWindow walks the pending entries in queue order and hands on plain bytes up to each region.
 * It copies the region into machine memory, runs the filter, feeds the output to filters chained
 * on the same region, and stops at a region not yet fully decoded.
 */
#include "decode/filter_records.h"

#include <algorithm>
#include <cstring>

#include "decode/filter_bit_reader.h"

namespace zeq {

namespace {

constexpr uint32_t kRecordCopyLimit = 32768;
constexpr uint32_t kBlockSizeLimit = 0x10000;
constexpr uint32_t kWindowSize = kFilterWindowMask + 1;
// A longer region could never be complete before the decoder, which flushes
// when fewer than a copy's length of free bytes remain, overwrites its start.
constexpr uint32_t kMaxRegionLength = kWindowSize - 1024;

// index counts 4-byte cells: cell 7 is offset 0x1C and cell 11 is offset 0x2C. The block must hold
// 4 * (index + 1) bytes.
void PutDword(std::vector<uint8_t>& block, uint32_t index, uint32_t value) {
  std::memcpy(block.data() + 4 * index, &value, 4);  // little-endian hosts only, as the machine
}

}  // namespace

// Finished or dropped filters leave null slots, so a non-empty queue may still have nothing
// pending.
bool FilterRecords::HasPending() const {
  for (const auto& f : pendingFilters) {
    if (f) return true;
  }
  return false;
}

void FilterRecords::ResetFilters() {
  regionLengths.clear();
  previousFilterNumber = 0;
  pendingFilters.clear();  // pending programs point into known ones: drop them first
  knownFilters.clear();
}

// With flag 0x80, an explicit n of 0 resets every filter and starts at number 0, and n >= 1
// selects n - 1; without the flag the previous number is reused. With two known filters, n = 3
// creates number 2, while n = 4 is rejected.
bool FilterRecords::AddFilter(FilterMachine& machine, uint32_t first, const uint8_t* bytes,
                              uint32_t length, uint32_t writePos, uint32_t flushedPos) {
  FilterBitReader reader(bytes, length, kRecordCopyLimit);
  machine.EnsureMemory();

  uint32_t number = uint32_t(previousFilterNumber);
  if (first & 0x80) {
    uint32_t n = reader.ReadVarNumber();
    if (n == 0) {
      ResetFilters();
      number = 0;
    } else {
      number = n - 1;
    }
  }
  if (number > knownFilters.size() || number > regionLengths.size()) return false;
  previousFilterNumber = int32_t(number);
  const bool isNew = number == knownFilters.size();

  if (isNew) {
    knownFilters.push_back(std::make_unique<FilterEntry>());
    regionLengths.push_back(0);  // a new number without its own length gets 0
  } else {
    knownFilters[number]->useCount++;
  }
  FilterEntry& parent = *knownFilters[number];

  auto entry = std::make_unique<FilterEntry>();
  FilterEntry& f = *entry;
  // A new number starts at use count 0; each later record for it raises the count by one.
  f.useCount = parent.useCount;

  uint32_t start = reader.ReadVarNumber();
  if (first & 0x40) start += 258;
  // Positions wrap: writePos 0x3FFF00 with start 0x200 puts the region at 0x100.
  f.regionStart = (start + writePos) & kFilterWindowMask;
  if (first & 0x20) {
    f.regionLength = reader.ReadVarNumber();
  } else {
    f.regionLength = number < regionLengths.size() ? regionLengths[number] : 0;
  }
  if (f.regionLength > kMaxRegionLength) return false;
  // (flushedPos - writePos) masked is the free space ahead of writePos. A start at or beyond it
  // lies past flushedPos, in the window's next pass. Equal positions mean nothing is unflushed.
  f.nextPass = flushedPos != writePos && start >= ((flushedPos - writePos) & kFilterWindowMask);
  regionLengths[number] = f.regionLength;

  uint32_t* regs = f.program.initialRegs;
  std::fill(regs, regs + 7, 0u);
  // Defaults are register 3 = global address, 4 = region length and 5 = use count. Flag 0x10 adds
  // a 7-bit mask of registers read from the record; mask 0x11 replaces registers 0 and 4.
  regs[3] = kFilterGlobalAddress;
  regs[4] = f.regionLength;
  regs[5] = f.useCount;
  if (first & 0x10) {
    uint32_t mask = reader.ReadBits(7);
    for (uint32_t i = 0; i < 7; ++i) {
      if (mask & (1u << i)) regs[i] = reader.ReadVarNumber();
    }
  }

  if (isNew) {
    // Only a new number carries bytecode; later records for the number reuse the program prepared
    // into the known entry.
    uint32_t size = reader.ReadVarNumber();
    if (size == 0 || size >= kBlockSizeLimit) return false;
    std::vector<uint8_t> code(size);
    for (uint8_t& b : code) b = uint8_t(reader.ReadBits(8));
    machine.PrepareProgram(code.data(), code.size(), parent.program);
  }

  // The pending program runs the known entry's instructions through this pointer instead of
  // holding a copy.
  f.program.parentCommands =
      parent.program.commands.empty() ? nullptr : parent.program.commands.data();
  f.program.commandCount = parent.program.commandCount;
  const size_t constSize = parent.program.constData.size();
  if (constSize >= 1 && constSize < kFilterGlobalSize)
    f.program.constData = parent.program.constData;

  std::vector<uint8_t>& global = f.program.globalBlock;
  // The first 0x40 bytes hold registers 0-6, the region length at 0x1C and the use count at 0x2C.
  // Flag 0x08 appends user data after them.
  global.assign(kFilterUserDataOffset, 0);
  for (uint32_t k = 0; k < 7; ++k) PutDword(global, k, regs[k]);
  PutDword(global, 7, f.regionLength);
  PutDword(global, 11, f.useCount);

  if (first & 0x08) {
    uint32_t size = reader.ReadVarNumber();
    if (size >= kBlockSizeLimit) return false;
    global.resize(kFilterUserDataOffset + size);
    for (uint32_t k = 0; k < size; ++k)
      global[kFilterUserDataOffset + k] = uint8_t(reader.ReadBits(8));
  }

  // Insert after the live entries, dropping the holes of finished ones.
  pendingFilters.erase(std::remove(pendingFilters.begin(), pendingFilters.end(), nullptr),
                       pendingFilters.end());
  pendingFilters.push_back(std::move(entry));
  return true;
}

uint32_t FilterRecords::FlushWindow(FilterMachine& machine, const uint8_t* window,
                                    uint32_t flushedPos, uint32_t writePos, uint64_t& outputCount,
                                    FilterFlushTarget& target) {
  // border is the first byte not yet handed on; left counts the bytes from it up to writePos.
  uint32_t border = flushedPos;
  uint32_t left = (writePos - border) & kFilterWindowMask;
  for (size_t i = 0; i < pendingFilters.size(); ++i) {
    FilterEntry* f = pendingFilters[i].get();
    if (f == nullptr) continue;
    // An entry marked for the next pass is skipped once; clearing the mark lets a later flush run
    // it.
    if (f->nextPass) {
      f->nextPass = false;
      continue;
    }
    const uint32_t start = f->regionStart;
    // A region that does not start within [border, writePos) stays queued while the walk moves on.
    if (((start - border) & kFilterWindowMask) >= left) continue;
    if (border != start) {
      target.FlushRange(border, start);
      border = start;
      left = (writePos - border) & kFilterWindowMask;
    }
    // When the region is still incomplete, every later entry loses its next-pass mark and flushing
    // stops at the region start, so those bytes stay in the window.
    if (f->regionLength > left) {
      for (size_t k = i; k < pendingFilters.size(); ++k) {
        if (pendingFilters[k]) pendingFilters[k]->nextPass = false;
      }
      return border;
    }

    const uint32_t end = (start + f->regionLength) & kFilterWindowMask;
    // end 0 means the region ends exactly at the window's end. Otherwise a wrapped region is
    // copied in two pieces: start 0x3FFF00 with length 0x200 copies 0x100 bytes from the window's
    // end and then 0x100 bytes from its start.
    if (start < end || end == 0) {
      machine.StoreInMemory(0, window + start, f->regionLength);
    } else {
      const uint32_t firstPart = kWindowSize - start;
      machine.StoreInMemory(0, window + start, firstPart);
      machine.StoreInMemory(firstPart, window, end);
    }

    machine.RunFilter(f->program, outputCount);
    const uint8_t* out = f->program.outputStart;
    uint32_t outLength = f->program.outputLength;
    pendingFilters[i].reset();

    // The following entries form a chain while they start at the same place, expect exactly the
    // previous output length and are not deferred; each runs on the previous output, and only the
    // last output is written.
    while (i + 1 < pendingFilters.size()) {
      FilterEntry* g = pendingFilters[i + 1].get();
      if (g == nullptr || g->regionStart != start || g->regionLength != outLength || g->nextPass) {
        break;
      }
      machine.StoreInMemory(0, out, outLength);
      machine.RunFilter(g->program, outputCount);
      out = g->program.outputStart;
      outLength = g->program.outputLength;
      ++i;
      pendingFilters[i].reset();
    }

    // The filtered output replaces the region, so border jumps to its end. Filter output adds to
    // outputCount here, while FlushRange advances it for plain bytes.
    if (out != nullptr) target.WriteFiltered(out, outLength);
    outputCount += outLength;
    border = end;
    left = (writePos - border) & kFilterWindowMask;
  }
  // Bytes after the last region go out unfiltered, and returning writePos marks the whole window
  // as handed on.
  target.FlushRange(border, writePos);
  return writePos;
}

}  // namespace zeq
