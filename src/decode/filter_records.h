// Filter records and the scheduling of filters over the window: parsing a
// record body into a pending filter, and running due filters while the window
// is flushed. The decoder owns one FilterRecords next to its FilterMachine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "decode/filter_machine.h"
#include "decode/filter_program.h"

namespace zeq {

constexpr uint32_t kFilterWindowMask = 0x3FFFFF;  // the decoder's 4 MB window

struct FilterEntry {
  uint32_t regionStart = 0;
  uint32_t regionLength = 0;
  uint32_t useCount = 0;
  bool nextPass = false;  // the region lies in the window's next pass: skip one flush
  FilterProgram program;
};

// Where a flush sends its bytes. FlushRange hands on plain window bytes
// [from, to) (masked positions, may wrap) and advances the decoder's output
// count; WriteFiltered hands on a filter's output as it is.
class FilterFlushTarget {
 public:
  virtual void FlushRange(uint32_t from, uint32_t to) = 0;
  virtual void WriteFiltered(const uint8_t* data, uint32_t size) = 0;

 protected:
  ~FilterFlushTarget() = default;
};

class FilterRecords {
 public:
  // Parses one record body (first byte and its length bytes) and schedules
  // the filter relative to writePos. False for a malformed record; the record
  // then leaves nothing pending.
  bool AddFilter(FilterMachine& machine, uint32_t first, const uint8_t* bytes, uint32_t length,
                 uint32_t writePos, uint32_t flushedPos);

  // Flushes window[flushedPos, writePos), running due filters; returns the new
  // flushedPos (short of writePos when a region is not complete yet).
  // outputCount is the decoder's own counter: FlushRange advances it, filter
  // output is added here.
  uint32_t FlushWindow(FilterMachine& machine, const uint8_t* window, uint32_t flushedPos,
                       uint32_t writePos, uint64_t& outputCount, FilterFlushTarget& target);

  void ResetFilters();

  bool HasPending() const;

  std::vector<std::unique_ptr<FilterEntry>> knownFilters;
  std::vector<std::unique_ptr<FilterEntry>> pendingFilters;  // null: done or dropped
  std::vector<uint32_t> regionLengths;
  int32_t previousFilterNumber = 0;
};

}  // namespace zeq
