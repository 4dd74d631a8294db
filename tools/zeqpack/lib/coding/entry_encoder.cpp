#include "zeqpack/lib/coding/entry_encoder.h"

#include <algorithm>
#include <cstdint>

#include "zeqpack/lib/coding/content_probe.h"
#include "zeqpack/lib/lz/lz_encoder.h"
#include "zeqpack/lib/lz/lz_parts.h"

namespace zeq {

std::string CodingName(const PackedEntry& entry) {
  switch (entry.coding) {
    case EntryCoding::Stored:
      return "stored";
    case EntryCoding::Lz:
      return "lz";
    case EntryCoding::Ppm:
      return "ppm";
    case EntryCoding::Filtered:
      break;
    case EntryCoding::Segmented:
      if (entry.runs == 1) return entry.x86Runs == 1 ? "ppm+x86" : "ppm";
      return "ppm*" + std::to_string(entry.runs);
  }
  const FilterSpec& f = entry.filter;
  switch (f.kind) {
    case KindX86CallJump:
      return "x86";
    case KindX86Call:
      return "x86e8";
    case KindIa64Branch:
      return "ia64";
    case KindDelta:
      return "delta:" + std::to_string(f.channels);
    case KindRgb:
      return "rgb:" + std::to_string(f.width);
    case KindAudio:
      return "audio:" + std::to_string(f.channels);
    default:
      return "filter";
  }
}

namespace {

constexpr size_t kBlock = 64;
constexpr uint64_t kHashBase = 0x100000001B3ull;
// The LZ window: older stretches cannot be copied.
constexpr size_t kRecentLimit = size_t{4} << 20;
// Above this share of repeated data plain LZ is kept in a solid stream.
constexpr int kRepeatedForLz = 20;

uint64_t BlockHash(const uint8_t* p) {
  uint64_t h = 0;
  for (size_t i = 0; i < kBlock; ++i) h = h * kHashBase + p[i] + 1;
  return h;
}

}  // namespace

int EntryEncoder::RepeatedShare(const uint8_t* data, size_t size) const {
  if (recentBlocks_.empty() || size < kBlock) return 0;
  uint64_t top = 1;  // kHashBase to the power kBlock - 1
  for (size_t i = 1; i < kBlock; ++i) top *= kHashBase;
  uint64_t h = BlockHash(data);
  size_t covered = 0;
  size_t i = 0;
  while (true) {
    if (recentBlocks_.count(h) != 0) {
      covered += kBlock;
      i += kBlock;
      if (i + kBlock > size) break;
      h = BlockHash(data + i);
      continue;
    }
    if (i + kBlock >= size) break;
    h = (h - (data[i] + 1ull) * top) * kHashBase + data[i + kBlock] + 1;
    ++i;
  }
  return static_cast<int>(covered * 100 / size);
}

void EntryEncoder::RememberBlocks(const uint8_t* data, size_t size) {
  if (recentBytes_ + size > kRecentLimit) {
    recentBlocks_.clear();
    recentBytes_ = 0;
  }
  size_t from = size > kRecentLimit ? size - kRecentLimit : 0;
  for (size_t at = from; at + kBlock <= size; at += kBlock)
    recentBlocks_.insert(BlockHash(data + at));
  recentBytes_ += size - from;
}

EntryEncoder::EntryEncoder(int level, bool solid, const CodingOptions& coding)
    : level_(std::clamp(level, 0, LzEncoder::kMaxLevel)),
      solid_(solid && level_ > 0),
      coding_(coding) {}

EntryEncoder::~EntryEncoder() = default;

void EntryEncoder::Encode(const uint8_t* data, size_t size, PackedEntry& out) {
  out = PackedEntry{};
  // Empty files have nothing to decode; storing them leaves the solid state
  // untouched on both sides.
  if (level_ == 0 || size == 0) return;
  if (!solid_ && size < kMinPackable) return;
  if (coding_.PlainLz()) {
    EncodePlain(data, size, out);
  } else {
    EncodeMixed(data, size, out);
  }
  // Outside a solid archive the attempt can be dropped; inside, the decoder
  // must see the same stream the encoder has built.
  if (!solid_ && out.packed.size() >= size) out = PackedEntry{};
}

void EntryEncoder::EncodePlain(const uint8_t* data, size_t size, PackedEntry& out) {
  if (lz_ == nullptr) lz_ = std::make_unique<LzEncoder>(level_);
  out.solidEntry = solid_ && streamStarted_;
  if (!solid_ && CodedInParts(size)) {
    EncodeLzInParts(LzEncoder::ParamsForLevel(level_), data, size, coding_.threads, out.packed);
  } else {
    lz_->Encode(data, size, out.solidEntry, out.packed);
  }
  streamStarted_ = true;
  out.method = LzEncoder::MethodForLevel(level_);
  out.needVersion = kLzVersion;
  out.coding = EntryCoding::Lz;
}

std::vector<EntryEncoder::Candidate> EntryEncoder::Candidates(const uint8_t* data,
                                                              size_t size) const {
  std::vector<Candidate> list;
  if (coding_.filter == FilterChoice::Forced) {
    list.push_back({EntryCoding::Filtered, coding_.forced});
    return list;
  }
  if (coding_.method == MethodChoice::Ppm) {
    list.push_back({EntryCoding::Ppm, {}});
    return list;
  }
  // Inside a solid stream a small file keeps the block kind in use.
  if (solid_ && streamStarted_ && size < kSolidSwitchMin) {
    EntryCoding keep = (lastCoding_ == EntryCoding::Ppm || lastCoding_ == EntryCoding::Segmented) &&
                               coding_.method == MethodChoice::Auto
                           ? EntryCoding::Ppm
                           : EntryCoding::Lz;
    list.push_back({keep, {}});
    return list;
  }
  // Repeats of recent entries cost LZ next to nothing in a solid stream.
  if (solid_ && streamStarted_ && RepeatedShare(data, size) >= kRepeatedForLz) {
    list.push_back({EntryCoding::Lz, {}});
    return list;
  }
  const ContentProbe probe = ProbeContent(data, size);
  const bool trial = size <= coding_.trialLimit;
  // Executables in a solid stream share much code with each other, which the
  // filter's rewritten targets (and a fresh model) hide from LZ: measured,
  // they stay on plain LZ.
  const bool sharesCode = solid_ && probe.kind == ContentKind::Executable;
  if (level_ == LzEncoder::kMaxLevel && coding_.method == MethodChoice::Auto &&
      coding_.filter == FilterChoice::Auto && !sharesCode &&
      SegmentedCandidates(data, size, list)) {
    return list;
  }
  if (coding_.filter == FilterChoice::Auto && probe.hasFilter && !sharesCode) {
    if (trial) list.push_back({EntryCoding::Lz, {}});
    list.push_back({EntryCoding::Filtered, probe.filter});
    if (trial && probe.hasAlternative) list.push_back({EntryCoding::Filtered, probe.alternative});
    return list;
  }
  // In a solid stream LZ reaches back into earlier entries, which a fresh
  // or continued model rarely beats; text goes to PPM there only when asked.
  // Below kPpmTextLevel text stays on LZ too: PPM decodes it many times
  // slower, and an installer is unpacked far more often than it is packed.
  if (coding_.method == MethodChoice::Auto && !solid_ && level_ >= kPpmTextLevel &&
      probe.kind == ContentKind::Text) {
    if (trial) list.push_back({EntryCoding::Lz, {}});
    list.push_back({EntryCoding::Ppm, {}});
    return list;
  }
  list.push_back({EntryCoding::Lz, {}});
  return list;
}

PpmOptions EntryEncoder::RunOptions(const PlannedRun& run) const {
  PpmOptions o = run.cls == SegmentClass::Text ? (coding_.ppmGiven ? coding_.ppm : coding_.bestText)
                                               : coding_.bestBinary;
  // A model needs some tens of bytes per byte of data at high orders; small
  // data gets a smaller arena, which the reader then allocates.
  if (!coding_.ppmGiven) {
    const uint64_t want = (static_cast<uint64_t>(run.size) * 32 >> 20) + 8;
    o.memoryMb = static_cast<int>(std::min<uint64_t>(want, static_cast<uint64_t>(o.memoryMb)));
  }
  return o;
}

bool EntryEncoder::SegmentedCandidates(const uint8_t* data, size_t size,
                                       std::vector<Candidate>& list) const {
  std::vector<PlannedRun> plan = PlanSegments(data, size, coding_.planPiece, coding_.planMinRun);
  if (plan.empty()) return false;
  const bool trial = size <= coding_.trialLimit;
  if (plan.size() == 1) {
    // In a solid stream LZ finds the repeats of earlier entries that a fresh
    // model would not: files of one kind are coded as at the other levels.
    if (solid_) return false;
    const PlannedRun& run = plan.front();
    // Binary data that is no machine code: LZ (or a filter the probe knows)
    // as at the other levels.
    if (run.cls == SegmentClass::Binary && !run.x86) return false;
    if (trial) list.push_back({EntryCoding::Lz, {}, {}});
    if (run.x86 && trial) {
      FilterSpec x86;
      x86.kind = KindX86CallJump;
      list.push_back({EntryCoding::Filtered, x86, {}});
    }
  } else if (trial) {
    list.push_back({EntryCoding::Lz, {}, {}});
  }
  list.push_back({EntryCoding::Segmented, {}, std::move(plan)});
  return true;
}

bool EntryEncoder::EncodeWith(MixedStreamWriter& writer, const Candidate& c, const uint8_t* data,
                              size_t size, bool solidContinue, std::vector<uint8_t>& out) const {
  switch (c.coding) {
    case EntryCoding::Ppm:
      return writer.EncodeWithPpm(data, size, coding_.ppm, solidContinue, out);
    case EntryCoding::Filtered:
      return writer.EncodeWithFilter(c.filter, data, size, level_, solidContinue, out);
    case EntryCoding::Segmented: {
      std::vector<Segment> segments;
      for (const PlannedRun& run : c.plan) {
        Segment s{SegmentKind::Ppm, data + run.offset, run.size};
        s.restart = true;
        s.ppm = RunOptions(run);
        s.filtered = run.x86;
        // Measured on libraries and executables: the model predicts jump
        // operands better left relative (E8 only: 2.7 % smaller).
        s.filter.kind = KindX86Call;
        segments.push_back(s);
      }
      return writer.EncodeSegments(segments.data(), segments.size(), level_, coding_.ppm,
                                   solidContinue, out);
    }
    default:
      return writer.EncodeLz(data, size, level_, solidContinue, out);
  }
}

void EntryEncoder::EncodeMixed(const uint8_t* data, size_t size, PackedEntry& out) {
  if (stream_ == nullptr) {
    stream_ = std::make_unique<MixedStreamWriter>();
    if (!solid_) stream_->SetLzPartThreads(coding_.threads);
  }
  std::vector<Candidate> candidates = Candidates(data, size);
  // Plain LZ is the fallback when no other coding works.
  size_t fallback = SIZE_MAX;
  if (std::none_of(candidates.begin(), candidates.end(),
                   [](const Candidate& c) { return c.coding == EntryCoding::Lz; })) {
    fallback = candidates.size();
    candidates.push_back({EntryCoding::Lz, {}});
  }

  Candidate chosen = candidates.front();
  bool decided = false;
  if (solid_) {
    // Trials stand alone; the winner is then coded into the stream.
    if (candidates.size() > 2 ||
        (candidates.size() == 2 && candidates.front().coding == EntryCoding::Lz)) {
      if (trial_ == nullptr) trial_ = std::make_unique<MixedStreamWriter>();
      size_t best = SIZE_MAX;
      std::vector<uint8_t> scratch;
      for (const Candidate& c : candidates) {
        trial_->Reset();
        scratch.clear();
        if (EncodeWith(*trial_, c, data, size, false, scratch) && scratch.size() < best) {
          best = scratch.size();
          chosen = c;
        }
      }
      trial_->Reset();
    }
    const bool solidEntry = streamStarted_;
    if (!EncodeWith(*stream_, chosen, data, size, solidEntry, out.packed)) {
      // The stream cannot go on; this entry starts it afresh.
      stream_->Reset();
      out.packed.clear();
      chosen = {EntryCoding::Lz, {}};
      if (!EncodeWith(*stream_, chosen, data, size, false, out.packed)) return;
      out.solidEntry = false;
    } else {
      out.solidEntry = solidEntry;
    }
    decided = true;
  } else {
    std::vector<uint8_t> scratch;
    for (size_t i = 0; i < candidates.size(); ++i) {
      if (i == fallback && decided) break;
      const Candidate& c = candidates[i];
      stream_->Reset();
      scratch.clear();
      if (!EncodeWith(*stream_, c, data, size, false, scratch)) continue;
      if (!decided || scratch.size() < out.packed.size()) {
        out.packed.swap(scratch);
        chosen = c;
        decided = true;
      }
    }
    stream_->Reset();
    if (!decided) {
      out = PackedEntry{};
      return;
    }
  }
  streamStarted_ = true;
  lastCoding_ = chosen.coding;
  // Plain LZ entries share the window only with the plain LZ entries right
  // before them; other codings start that history anew.
  if (solid_ && chosen.coding == EntryCoding::Lz) {
    RememberBlocks(data, size);
  } else {
    recentBlocks_.clear();
    recentBytes_ = 0;
  }
  out.method = LzEncoder::MethodForLevel(level_);
  out.needVersion = kLzVersion;
  out.coding = chosen.coding;
  out.filter = chosen.filter;
  out.runs = static_cast<uint32_t>(chosen.plan.size());
  out.x86Runs = static_cast<uint32_t>(std::count_if(chosen.plan.begin(), chosen.plan.end(),
                                                    [](const PlannedRun& r) { return r.x86; }));
}

}  // namespace zeq
