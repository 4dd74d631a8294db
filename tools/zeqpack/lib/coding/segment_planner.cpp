#include "zeqpack/lib/coding/segment_planner.h"

#include <algorithm>

namespace zeq {

namespace {

// Text below this printable share is coded as binary. Documentation and
// sources reach 98 % and more; the string tables of executables rarely
// fill a whole piece.
constexpr int kTextShare = 90;
// Machine code has about one call or jump in a hundred bytes; other data
// has such patterns at the rate of chance, a few per MiB.
constexpr size_t kX86Density = 1500;

}  // namespace

int PrintableShare(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t good = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t c = data[i];
    good += (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  }
  return static_cast<int>(good * 100 / size);
}

size_t X86BranchDensity(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  size_t hits = 0;
  for (size_t i = 0; i + 5 <= size; ++i) {
    if ((data[i] & 0xFE) != 0xE8) continue;
    const uint8_t top = data[i + 4];
    if (top == 0x00 || top == 0xFF) {
      ++hits;
      i += 4;
    }
  }
  return static_cast<size_t>(static_cast<uint64_t>(hits) * (1u << 20) / size);
}

std::vector<PlannedRun> PlanSegments(const uint8_t* data, size_t size, size_t piece,
                                     size_t minRun) {
  std::vector<PlannedRun> runs;
  if (size == 0) return runs;
  piece = std::max<size_t>(piece, 1);
  for (size_t at = 0; at < size; at += piece) {
    const size_t n = std::min(piece, size - at);
    const SegmentClass cls =
        PrintableShare(data + at, n) >= kTextShare ? SegmentClass::Text : SegmentClass::Binary;
    if (!runs.empty() && runs.back().cls == cls) {
      runs.back().size += n;
    } else {
      runs.push_back({cls, false, at, n});
    }
  }
  // Short runs join the neighbour before them (the first one the next),
  // which may then meet a run of its own class.
  for (bool changed = true; changed && runs.size() > 1;) {
    changed = false;
    for (size_t k = 0; k < runs.size() && runs.size() > 1; ++k) {
      if (runs[k].size >= minRun) continue;
      if (k == 0) {
        runs[1].offset = 0;
        runs[1].size += runs[0].size;
        runs.erase(runs.begin());
      } else {
        runs[k - 1].size += runs[k].size;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k));
      }
      changed = true;
      break;
    }
    // Neighbours of one class become one run.
    for (size_t k = 1; k < runs.size();) {
      if (runs[k].cls == runs[k - 1].cls) {
        runs[k - 1].size += runs[k].size;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        ++k;
      }
    }
  }
  // A switch rarely falls on a piece boundary: move each one to where the
  // blocks of the pieces on both sides agree best with the two classes.
  const size_t block = std::max<size_t>(piece / 64, 1);
  for (size_t k = 1; k < runs.size(); ++k) {
    const size_t from = runs[k].offset - std::min(piece, runs[k - 1].size - 1);
    const size_t to = runs[k].offset + std::min(piece, runs[k].size - 1);
    const size_t boundary = runs[k].offset;
    const bool leftIsText = runs[k - 1].cls == SegmentClass::Text;
    // Agreement of a split at s, up to a constant: +1 for each block before s
    // of the left class, -1 for each of the right class. Ties go to the split
    // nearest the piece boundary.
    auto distance = [boundary](size_t s) { return s > boundary ? s - boundary : boundary - s; };
    long score = 0, best = 0;
    size_t split = from;
    for (size_t at = from; at < to; at += block) {
      const size_t n = std::min(block, to - at);
      score += (PrintableShare(data + at, n) >= kTextShare) == leftIsText ? 1 : -1;
      if (score > best || (score == best && distance(at + n) < distance(split))) {
        best = score;
        split = at + n;
      }
    }
    const size_t end = runs[k].offset + runs[k].size;
    runs[k - 1].size = split - runs[k - 1].offset;
    runs[k].offset = split;
    runs[k].size = end - split;
  }
  for (PlannedRun& r : runs) {
    r.x86 =
        r.cls == SegmentClass::Binary && X86BranchDensity(data + r.offset, r.size) >= kX86Density;
  }
  return runs;
}

}  // namespace zeq
