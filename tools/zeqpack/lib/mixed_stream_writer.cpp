#include "zeqpack/lib/mixed_stream_writer.h"

#include <algorithm>
#include <cstring>

#include "decode/lz_decoder.h"
#include "zeqpack/lib/filter_bytecode.h"
#include "zeqpack/lib/filter_record_writer.h"
#include "zeqpack/lib/filter_transforms.h"
#include "zeqpack/lib/lz_block_writer.h"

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
  ppm_.reset();
  plainLz_.reset();
  started_ = lastWasPlain_ = false;
}

bool MixedStreamWriter::BeginEntry(bool solidContinue, std::vector<uint8_t>& out) {
  ppmEntered_ = false;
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
  LzEncoder encoder(level);
  encoder.Encode(data, size, false, packed);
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

bool MixedStreamWriter::AppendPpmBlock(const uint8_t* data, size_t size, const PpmOptions& options,
                                       bool reset, bool last, std::vector<uint8_t>& out) {
  if (!ppm_) {
    ppm_ = std::make_unique<PpmEncoder>(&ppmOut_);
    reset = true;
  }
  ppmOut_.clear();
  ppm_->SetOutput(&ppmOut_);
  bool ok = ppm_->StartBlock(reset, options) && ppm_->EncodeLiterals(data, size) &&
            (last ? ppm_->EncodeEndOfData() : ppm_->EncodeNewBlock());
  if (!ok) {
    ppm_.reset();
    return false;
  }
  out.insert(out.end(), ppmOut_.begin(), ppmOut_.end());
  ppmEntered_ = true;
  return true;
}

void MixedStreamWriter::AppendRecordBlock(const std::vector<std::vector<uint8_t>>& records,
                                          std::vector<uint8_t>& out) {
  LzBlockWriter writer;
  writer.BeginEntry(false, out);
  writer.filterRecords = records;
  std::vector<LzToken> tokens;
  for (size_t k = 0; k < records.size(); ++k) tokens.push_back(LzToken::Filter(uint32_t(k)));
  writer.Write(tokens.data(), tokens.size());
  writer.EndBlockForNewHeader();
}

bool MixedStreamWriter::EncodeSegments(const Segment* segments, size_t count, int level,
                                       const PpmOptions& options, bool solidContinue,
                                       std::vector<uint8_t>& out) {
  if (!BeginEntry(solidContinue, out)) return false;
  bool resetModel = !solidContinue;
  if (count == 0) return AppendLzBlocks(nullptr, 0, level, true, out);
  for (size_t k = 0; k < count; ++k) {
    const Segment& s = segments[k];
    bool last = k + 1 == count;
    if (s.kind == SegmentKind::Ppm) {
      if (!AppendPpmBlock(s.data, s.size, options, resetModel, last, out)) return false;
      resetModel = false;
    } else if (!AppendLzBlocks(s.data, s.size, level, last, out)) {
      return false;
    }
  }
  return true;
}

bool MixedStreamWriter::EncodeWithPpm(const uint8_t* data, size_t size, const PpmOptions& options,
                                      bool solidContinue, std::vector<uint8_t>& out) {
  Segment s{SegmentKind::Ppm, data, size};
  return EncodeSegments(&s, 1, LzEncoder::kDefaultLevel, options, solidContinue, out);
}

bool MixedStreamWriter::EncodeWithFilter(const FilterSpec& filter, const uint8_t* data, size_t size,
                                         int level, bool solidContinue, std::vector<uint8_t>& out) {
  std::vector<uint8_t> bytecode = StandardFilterBytecode(filter.kind);
  if (bytecode.empty() || filter.kind == KindUpperCase) return false;
  if (!BeginEntry(solidContinue, out)) return false;
  const uint32_t regionLimit = RegionLimit(filter.kind);
  const size_t chunkLimit = size_t{regionLimit} * kChunkRegions;
  bool firstRecord = true;
  uint32_t lastLength = 0;
  std::vector<uint8_t> transformed, region;
  size_t done = 0;
  do {
    const size_t chunk = std::min(chunkLimit, size - done);
    // Records for every region of the chunk, placed before its first byte:
    // the regions lie within one window pass ahead of the write position.
    std::vector<std::vector<uint8_t>> records;
    transformed.clear();
    for (size_t at = 0; at < chunk; at += regionLimit) {
      const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(regionLimit, chunk - at));
      const uint8_t* plain = data + done + at;
      const uint32_t start = static_cast<uint32_t>(transformed.size());
      if (!Transform(filter, plain, piece, static_cast<uint32_t>(done + at), region) ||
          region.size() != piece) {
        transformed.insert(transformed.end(), plain, plain + piece);
        continue;
      }
      transformed.insert(transformed.end(), region.begin(), region.end());
      FilterRecordFields f;
      f.withNumber = firstRecord;
      f.resetFirst = firstRecord;  // numbers start afresh in every entry
      f.number = 0;
      f.start = start;
      f.withLength = firstRecord || piece != lastLength;
      f.length = piece;
      if (filter.kind == KindDelta || filter.kind == KindAudio) {
        f.registerMask = 1;
        f.regs[0] = filter.channels;
      } else if (filter.kind == KindRgb) {
        f.registerMask = 3;
        f.regs[0] = filter.width;
        f.regs[1] = filter.red;
      }
      if (firstRecord) f.bytecode = bytecode;
      records.push_back(FrameFilterRecord(BuildFilterRecord(f)));
      firstRecord = false;
      lastLength = piece;
    }
    if (!records.empty()) AppendRecordBlock(records, out);
    done += chunk;
    if (!AppendLzBlocks(transformed.data(), transformed.size(), level, done == size, out)) {
      return false;
    }
  } while (done < size);
  return true;
}

bool MixedStreamWriter::EncodeLz(const uint8_t* data, size_t size, int level, bool solidContinue,
                                 std::vector<uint8_t>& out) {
  bool solid = solidContinue && started_ && lastWasPlain_ && plainLz_ && plainLevel_ == level;
  if (!solid) {
    if (!BeginEntry(solidContinue, out)) return false;
    plainLz_ = std::make_unique<LzEncoder>(level);
    plainLevel_ = level;
  }
  size_t from = out.size();
  plainLz_->Encode(data, size, solid, out);
  // Follow the entry with the decoder: a mixed entry after it needs the
  // tables it leaves valid.
  std::vector<uint8_t> entry(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
  source_->Reset(entry);
  sink_->Reset(data, size);
  decoder_->outputLimit = static_cast<int64_t>(size);
  decoder_->DecodeEntry(29, solid);
  started_ = true;
  lastWasPlain_ = true;
  return sink_->Matches();
}

}  // namespace zeq
