#include "zeqpack/lib/coding/mixed_stream_writer.h"

#include <algorithm>
#include <cstring>

#include "decode/lz_decoder.h"
#include "zeqpack/lib/filters/filter_bytecode.h"
#include "zeqpack/lib/filters/filter_record_writer.h"
#include "zeqpack/lib/filters/filter_transforms.h"
#include "zeqpack/lib/filters/segment_x86_program.h"
#include "zeqpack/lib/lz/lz_block_writer.h"
#include "zeqpack/lib/lz/lz_parts.h"
#include "zeqpack/lib/ppm/ppm_long_matches.h"

namespace zeq {

// Packed bytes from memory, counting what the decoder took.
class ScratchSource final : public PackedSource {
 public:
  void Reset(const std::vector<uint8_t>& data) {
    data_ = &data;
    pos_ = 0;
  }
  int32_t ReadPacked(uint8_t* buffer, int32_t count) override {
    size_t n = std::min(static_cast<size_t>(count), data_->size() - pos_);
    if (n != 0) std::memcpy(buffer, data_->data() + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  size_t taken() const { return pos_; }

 private:
  const std::vector<uint8_t>* data_ = nullptr;
  size_t pos_ = 0;
};

// Compares decoded bytes with the data that was coded.
class CountingSink final : public UnpackedSink {
 public:
  void Reset(const uint8_t* expected, size_t size) {
    expected_ = expected;
    size_ = size;
    count_ = 0;
    same_ = true;
  }
  void WriteUnpacked(const uint8_t* data, size_t size) override {
    if (count_ + size > size_ || (size != 0 && std::memcmp(expected_ + count_, data, size) != 0)) {
      same_ = false;
    }
    count_ += size;
  }
  bool Matches() const { return same_ && count_ == size_; }

 private:
  const uint8_t* expected_ = nullptr;
  size_t size_ = 0;
  size_t count_ = 0;
  bool same_ = true;
};

namespace {

// Region sizes stay below what each filter accepts; a chunk of regions is
// scheduled at once and must fit the window with room to spare.
constexpr uint32_t kInPlaceRegion = 0x3B000;
constexpr uint32_t kTwoPartRegion = 0x1D000;
constexpr size_t kChunkRegions = 16;

// Appends the first `bits` bits of `data`, then `tail` (tailBits bits, MSB
// first), then zero bits to the next byte.
void AppendBits(const std::vector<uint8_t>& data, uint64_t bits, uint32_t tail, uint32_t tailBits,
                std::vector<uint8_t>& out) {
  size_t whole = static_cast<size_t>(bits / 8);
  out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(whole));
  uint32_t used = static_cast<uint32_t>(bits % 8);
  uint32_t acc = used ? data[whole] >> (8 - used) : 0;
  acc = (acc << tailBits) | tail;
  used += tailBits;
  while (used >= 8) {
    used -= 8;
    out.push_back(static_cast<uint8_t>(acc >> used));
  }
  if (used != 0) out.push_back(static_cast<uint8_t>(acc << (8 - used)));
}

uint32_t RegionLimit(StandardFilterKind kind) {
  return kind == KindX86Call || kind == KindX86CallJump || kind == KindIa64Branch ? kInPlaceRegion
                                                                                  : kTwoPartRegion;
}

// The region bytes the filter turns back into `data`, or false when this
// piece should go unfiltered.
bool Transform(const FilterSpec& f, const uint8_t* data, uint32_t size, uint32_t position,
               std::vector<uint8_t>& region) {
  switch (f.kind) {
    case KindX86Call:
    case KindX86CallJump:
      region.assign(data, data + size);
      return EncodeX86Targets(region.data(), size, position, f.kind == KindX86CallJump);
    case KindIa64Branch:
      region.assign(data, data + size);
      EncodeIa64Branches(region.data(), size, position);
      return true;
    case KindDelta:
      region = EncodeDelta(data, size, f.channels);
      return true;
    case KindRgb:
      region = EncodeRgb(data, size, f.width, f.red);
      return true;
    case KindAudio:
      region = EncodeAudio(data, size, f.channels);
      return true;
    default:
      return false;
  }
}

}  // namespace

MixedStreamWriter::MixedStreamWriter()
    : source_(std::make_unique<ScratchSource>()),
      sink_(std::make_unique<CountingSink>()),
      decoder_(std::make_unique<LzDecoder>(*source_, *sink_)) {}

MixedStreamWriter::~MixedStreamWriter() = default;

void MixedStreamWriter::Reset() {
  // The LZ encoders are kept: a fresh one maps and faults in tens of
  // megabytes of tables, more than a small file's whole compression costs.
  // Without started_ nothing continues their streams.
  ppm_.reset();
  started_ = lastWasPlain_ = false;
}

LzEncoder& MixedStreamWriter::LoneEncoder(int level) {
  if (loneLz_ == nullptr || loneLevel_ != level) {
    loneLz_ = std::make_unique<LzEncoder>(level);
    loneLevel_ = level;
  }
  return *loneLz_;
}

bool MixedStreamWriter::BeginEntry(bool solidContinue, std::vector<uint8_t>& out) {
  ppmEntered_ = false;
  entryPrograms_.clear();
  entryLengths_.clear();
  lastNumber_ = 0;
  bool solid = solidContinue && started_;
  if (!solid) {
    // A lone entry cannot lean on a model that an earlier entry built.
    ppm_.reset();
  } else if (lastWasPlain_) {
    // The decoder still holds the plain entry's tables and reads symbols.
    LzBlockWriter::WriteNewHeaderCode(decoder_->previousLengths, out);
  }
  started_ = true;
  lastWasPlain_ = false;
  return true;
}

bool MixedStreamWriter::AppendLzBlocks(const uint8_t* data, size_t size, int level, bool last,
                                       std::vector<uint8_t>& out) {
  // A lone entry of its own: it starts with a fresh header and refers to no
  // byte before it, so it decodes the same wherever the window stands.
  std::vector<uint8_t> packed;
  LoneEncoder(level).Encode(data, size, false, packed);
  // Find its end-of-entry bits by decoding it (which also checks it).
  source_->Reset(packed);
  sink_->Reset(data, size);
  decoder_->outputLimit = static_cast<int64_t>(size);
  decoder_->DecodeEntry(29, false);
  if (!sink_->Matches()) return false;
  const DecoderInput& in = decoder_->input;
  uint64_t consumed =
      (source_->taken() - static_cast<uint64_t>(in.dataEnd) + static_cast<uint64_t>(in.bytePos)) *
          8 +
      static_cast<uint64_t>(in.bitOffset);
  if (consumed < 2 || consumed > packed.size() * 8) return false;
  // Replace the two end bits: 1 announces a new block, 01 ends the entry
  // with the tables invalid.
  if (last) {
    AppendBits(packed, consumed - 2, 1, 2, out);
  } else {
    AppendBits(packed, consumed - 2, 1, 1, out);
  }
  return true;
}

bool MixedStreamWriter::StartPpmBlock(bool reset, const PpmOptions& options) {
  if (!ppm_) {
    ppm_ = std::make_unique<PpmEncoder>(&ppmOut_);
    reset = true;
  }
  ppmOut_.clear();
  ppm_->SetOutput(&ppmOut_);
  return ppm_->StartBlock(reset, options);
}

bool MixedStreamWriter::FinishPpmBlock(bool ok, bool last, std::vector<uint8_t>& out) {
  ok = ok && (last ? ppm_->EncodeEndOfData() : ppm_->EncodeNewBlock());
  if (!ok) {
    // The model is in an unknown state: the next PPM block starts anew.
    ppm_.reset();
    return false;
  }
  out.insert(out.end(), ppmOut_.begin(), ppmOut_.end());
  ppmEntered_ = true;
  return true;
}

bool MixedStreamWriter::AppendPpmBlock(const uint8_t* data, size_t size, const PpmOptions& options,
                                       bool reset, bool last, std::vector<uint8_t>& out) {
  bool ok =
      StartPpmBlock(reset, options) && EncodeWithLongMatches(*ppm_, data, size, options.matchMin);
  return FinishPpmBlock(ok, last, out);
}

size_t MixedStreamWriter::BuildFilterChunk(const FilterSpec& filter, const uint8_t* data,
                                           size_t size, uint64_t position,
                                           std::vector<uint8_t>& transformed,
                                           std::vector<FilterRecordFields>& records) {
  const uint32_t regionLimit = RegionLimit(filter.kind);
  const size_t chunk = std::min(size_t{regionLimit} * kChunkRegions, size);
  const bool x86 = filter.kind == KindX86Call || filter.kind == KindX86CallJump;
  transformed.clear();
  records.clear();
  std::vector<uint8_t> region;
  for (size_t at = 0; at < chunk; at += regionLimit) {
    const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(regionLimit, chunk - at));
    const uint8_t* plain = data + at;
    const uint32_t start = static_cast<uint32_t>(transformed.size());
    const uint64_t where = position + at;
    // Past 16 MB the built-in x86 filters cannot make targets absolute; a
    // program of ours counts positions modulo 16 MB instead (readers run it
    // natively too).
    const bool modulo = x86 && where >= kX86ModuloSpan;
    const uint32_t base = x86 ? X86ModuloBase(where) : static_cast<uint32_t>(where);
    if (!Transform(filter, plain, piece, base, region) || region.size() != piece) {
      transformed.insert(transformed.end(), plain, plain + piece);
      continue;
    }
    transformed.insert(transformed.end(), region.begin(), region.end());
    std::vector<uint8_t> code = modulo ? X86ModuloBytecode(filter.kind == KindX86CallJump)
                                       : StandardFilterBytecode(filter.kind);
    const bool firstRecord = entryPrograms_.empty();
    uint32_t number = 0;
    while (number < entryPrograms_.size() && entryPrograms_[number] != code) ++number;
    const bool fresh = number == entryPrograms_.size();
    FilterRecordFields f;
    f.resetFirst = firstRecord;  // numbers start afresh in every entry
    f.withNumber = firstRecord || number != lastNumber_;
    f.number = number;
    f.start = start;
    f.withLength = fresh || entryLengths_[number] != piece;
    f.length = piece;
    if (filter.kind == KindDelta || filter.kind == KindAudio) {
      f.registerMask = 1;
      f.regs[0] = filter.channels;
    } else if (filter.kind == KindRgb) {
      f.registerMask = 3;
      f.regs[0] = filter.width;
      f.regs[1] = filter.red;
    }
    if (fresh) {
      f.bytecode = code;
      entryPrograms_.push_back(std::move(code));
      entryLengths_.push_back(0);
    }
    records.push_back(std::move(f));
    lastNumber_ = number;
    entryLengths_[number] = piece;
  }
  return chunk;
}

void MixedStreamWriter::FilterWhole(const FilterSpec& filter, const uint8_t* data, size_t size,
                                    uint64_t position, FilteredData& whole) {
  whole.bytes.reserve(size);
  std::vector<uint8_t> transformed;
  for (size_t done = 0; done < size;) {
    whole.chunkStarts.push_back(done);
    whole.chunkRecords.emplace_back();
    done += BuildFilterChunk(filter, data + done, size - done, position + done, transformed,
                             whole.chunkRecords.back());
    whole.bytes.insert(whole.bytes.end(), transformed.begin(), transformed.end());
  }
}

bool MixedStreamWriter::AppendFilteredPpmBlock(const Segment& s, const PpmOptions& options,
                                               bool reset, bool last, uint64_t position,
                                               std::vector<uint8_t>& out) {
  if (s.filter.kind != KindX86Call && s.filter.kind != KindX86CallJump) return false;
  bool ok = StartPpmBlock(reset, options);
  // The whole run is filtered first, so that long matches reach back across
  // chunks; each chunk's records come right before its first byte, as in LZ
  // blocks, and no match runs over a chunk's end.
  FilteredData whole;
  FilterWhole(s.filter, s.data, s.size, position, whole);
  PpmLongMatcher matcher(whole.bytes.data(), whole.bytes.size(), options.matchMin);
  const size_t chunks = whole.chunkStarts.size();
  for (size_t c = 0; ok && c < chunks; ++c) {
    for (const FilterRecordFields& f : whole.chunkRecords[c]) {
      const FilterRecordBody r = BuildFilterRecord(f);
      ok = ok && ppm_->EncodeFilterRecord(r.first, r.bytes.data(), r.bytes.size());
    }
    ok = ok && matcher.EncodeUpTo(*ppm_, c + 1 < chunks ? whole.chunkStarts[c + 1] : s.size);
  }
  return FinishPpmBlock(ok, last, out);
}

bool MixedStreamWriter::EncodeSegments(const Segment* segments, size_t count, int level,
                                       const PpmOptions& options, bool solidContinue,
                                       std::vector<uint8_t>& out) {
  if (!BeginEntry(solidContinue, out)) return false;
  bool resetModel = !solidContinue;
  if (count == 0) return AppendLzBlocks(nullptr, 0, level, true, out);
  uint64_t position = 0;  // of the segment in the entry's output
  for (size_t k = 0; k < count; ++k) {
    const Segment& s = segments[k];
    bool last = k + 1 == count;
    if (s.kind == SegmentKind::Ppm) {
      const PpmOptions& o = s.restart ? s.ppm : options;
      const bool reset = resetModel || s.restart;
      bool ok = s.filtered ? AppendFilteredPpmBlock(s, o, reset, last, position, out)
                           : AppendPpmBlock(s.data, s.size, o, reset, last, out);
      if (!ok) return false;
      resetModel = false;
    } else if (s.filtered || !AppendLzBlocks(s.data, s.size, level, last, out)) {
      return false;
    }
    position += s.size;
  }
  return true;
}

bool MixedStreamWriter::EncodeWithPpm(const uint8_t* data, size_t size, const PpmOptions& options,
                                      bool solidContinue, std::vector<uint8_t>& out) {
  Segment s{SegmentKind::Ppm, data, size};
  return EncodeSegments(&s, 1, LzEncoder::kDefaultLevel, options, solidContinue, out);
}

// A record for an LZ stream that the decoder reads `lead` bytes before the
// first byte of the record's chunk.
namespace {

std::vector<uint8_t> FrameRecordAhead(FilterRecordFields f, uint32_t lead) {
  f.start += lead;
  return FrameFilterRecord(BuildFilterRecord(f));
}

}  // namespace

// Coding in parts filters the whole entry into a copy first; larger entries
// go through one encoder chunk by chunk, which holds a window of them only.
constexpr size_t kFilteredPartsMax = size_t{512} << 20;

bool MixedStreamWriter::EncodeWithFilter(const FilterSpec& filter, const uint8_t* data, size_t size,
                                         int level, bool solidContinue, std::vector<uint8_t>& out) {
  if (StandardFilterBytecode(filter.kind).empty() || filter.kind == KindUpperCase) return false;
  if (!BeginEntry(solidContinue, out)) return false;
  // One LZ stream for the whole entry, so that the history runs on across
  // the chunks; each chunk's records go in just before the data they cover
  // (the parse lags the input by a match's worth of lookahead, which the
  // records' start values take up). Like a lone plain entry it refers to no
  // byte before it and starts with fresh tables.
  const size_t from = out.size();
  if (!solidContinue && lzPartThreads_ != 0 && CodedInParts(size) && size <= kFilteredPartsMax) {
    EncodeFilteredInParts(filter, data, size, level, out);
    return DecodesBack(out, from, data, size, false);
  }
  LzEncoder& encoder = LoneEncoder(level);
  encoder.Begin(false, out);
  std::vector<uint8_t> transformed;
  std::vector<FilterRecordFields> records;
  size_t done = 0;
  do {
    const uint32_t lag = encoder.Unparsed();
    const size_t chunk =
        BuildFilterChunk(filter, data + done, size - done, done, transformed, records);
    for (const FilterRecordFields& f : records) encoder.AddFilterRecord(FrameRecordAhead(f, lag));
    done += chunk;
    encoder.Feed(transformed.data(), transformed.size(), done == size);
  } while (done < size);
  // A following entry starts with a block header of its own.
  encoder.Finish(false);
  return DecodesBack(out, from, data, size, false);
}

void MixedStreamWriter::EncodeFilteredInParts(const FilterSpec& filter, const uint8_t* data,
                                              size_t size, int level, std::vector<uint8_t>& out) {
  FilteredData whole;
  FilterWhole(filter, data, size, 0, whole);
  LzRecordGroups groups;
  groups.starts = std::move(whole.chunkStarts);
  groups.frame = [&whole](size_t group, uint32_t lead) {
    std::vector<std::vector<uint8_t>> framed;
    for (const FilterRecordFields& f : whole.chunkRecords[group]) {
      framed.push_back(FrameRecordAhead(f, lead));
    }
    return framed;
  };
  EncodeLzInParts(LzEncoder::ParamsForLevel(level), whole.bytes.data(), size, lzPartThreads_, out,
                  &groups);
}

bool MixedStreamWriter::EncodeLz(const uint8_t* data, size_t size, int level, bool solidContinue,
                                 std::vector<uint8_t>& out) {
  if (!solidContinue && lzPartThreads_ != 0 && CodedInParts(size)) {
    BeginEntry(false, out);
    size_t from = out.size();
    EncodeLzInParts(LzEncoder::ParamsForLevel(level), data, size, lzPartThreads_, out);
    // No plain encoder's window holds this entry: nothing continues it.
    return DecodesBack(out, from, data, size, false);
  }
  bool solid = solidContinue && started_ && lastWasPlain_ && plainLz_ && plainLevel_ == level;
  if (!solid) {
    if (!BeginEntry(solidContinue, out)) return false;
    if (plainLz_ == nullptr || plainLevel_ != level) {
      plainLz_ = std::make_unique<LzEncoder>(level);
      plainLevel_ = level;
    }
  }
  size_t from = out.size();
  plainLz_->Encode(data, size, solid, out);
  // Follow the entry with the decoder: a mixed entry after it needs the
  // tables it leaves valid.
  bool matches = DecodesBack(out, from, data, size, solid);
  started_ = true;
  lastWasPlain_ = true;
  return matches;
}

bool MixedStreamWriter::DecodesBack(const std::vector<uint8_t>& out, size_t from,
                                    const uint8_t* data, size_t size, bool solid) {
  std::vector<uint8_t> entry(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
  source_->Reset(entry);
  sink_->Reset(data, size);
  decoder_->outputLimit = static_cast<int64_t>(size);
  decoder_->DecodeEntry(29, solid);
  return sink_->Matches();
}

}  // namespace zeq
