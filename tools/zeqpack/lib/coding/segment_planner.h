// Splits large data whose content changes on the way (documentation followed
// by libraries, say) into runs of one class each, so that every run gets a
// context model of its own order: long contexts for text, short ones over
// x86 code whose branch targets a filter has made absolute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeq {

enum class SegmentClass : uint8_t { Text, Binary };

struct PlannedRun {
  SegmentClass cls;
  bool x86;  // Binary: enough call/jump opcodes with near targets for the x86 filter
  size_t offset;
  size_t size;
};

// Pieces classified one by one; runs shorter than kPlanMinRun (except a
// whole file) join a neighbour, since each switch starts a model cold.
inline constexpr size_t kPlanPiece = size_t{1} << 20;
inline constexpr size_t kPlanMinRun = size_t{2} << 20;

// Runs in order, covering all of data; empty for empty data.
std::vector<PlannedRun> PlanSegments(const uint8_t* data, size_t size, size_t piece = kPlanPiece,
                                     size_t minRun = kPlanMinRun);

// Share (percent) of printable ASCII, white space and bytes of 0x80 and
// above in data (NUL bytes count against it, they do not rule text out).
int PrintableShare(const uint8_t* data, size_t size);

// 0xE8/0xE9 opcodes whose 32-bit operand is a near target (within 16 MB
// either way), per MiB of data.
size_t X86BranchDensity(const uint8_t* data, size_t size);

}  // namespace zeq
