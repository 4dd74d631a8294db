// Packed data (unpack version 29) that mixes LZ blocks, PPM blocks and filter
// records: PPM-coded entries, LZ entries whose data passes through a standard
// filter, and entries that switch between LZ and PPM blocks. One writer keeps
// the state a decoder carries from entry to entry, so that solid entries of
// any of its kinds can follow each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "decode/standard_filters.h"
#include "zeqpack/lib/filters/filter_record_writer.h"
#include "zeqpack/lib/lz/lz_encoder.h"
#include "zeqpack/lib/ppm/ppm_encoder.h"

namespace zeq {

class LzDecoder;
class ScratchSource;
class CountingSink;

// A standard filter and its parameters.
struct FilterSpec {
  StandardFilterKind kind = KindX86Call;
  uint32_t channels = 1;  // Delta and Audio: interleaved channels
  uint32_t width = 0;     // Rgb: row length in bytes, a multiple of 3, at least 6
  uint32_t red = 0;       // Rgb: offset of the first red byte
};

enum class SegmentKind : uint8_t { Lz, Ppm };

// A stretch of an entry's data and the block kind that codes it.
struct Segment {
  SegmentKind kind;
  const uint8_t* data;
  size_t size;
  // PPM: the block rebuilds the model with `ppm` instead of continuing it.
  bool restart = false;
  PpmOptions ppm{};
  // PPM: the data passes through `filter` (x86 kinds only), whose records
  // travel in the block.
  bool filtered = false;
  FilterSpec filter{};
};

class MixedStreamWriter {
 public:
  MixedStreamWriter();
  ~MixedStreamWriter();
  MixedStreamWriter(const MixedStreamWriter&) = delete;
  MixedStreamWriter& operator=(const MixedStreamWriter&) = delete;

  // Each call appends the packed data of one entry to `out`. With
  // `solidContinue` the entry must be decoded as solid right after the
  // previous entry this writer produced (the first call of a writer, or one
  // after Reset, is never solid). All return false only when the data cannot
  // be coded; `out` is then unusable.

  // The whole entry as one PPM block. A solid entry continues the model of
  // the previous PPM data; otherwise (or when none exists) the model starts
  // anew with `options`.
  bool EncodeWithPpm(const uint8_t* data, size_t size, const PpmOptions& options,
                     bool solidContinue, std::vector<uint8_t>& out);

  // LZ at `level` over data transformed by the standard filter, with the
  // filter records that restore it. Kinds X86Call, X86CallJump, Ia64Branch,
  // Delta, Rgb and Audio; others return false.
  bool EncodeWithFilter(const FilterSpec& filter, const uint8_t* data, size_t size, int level,
                        bool solidContinue, std::vector<uint8_t>& out);

  // Entries of plain LZ that no later entry continues may be coded in parts
  // side by side (lz_parts.h), by up to `threads` threads; 0: never (the
  // default, for a solid stream).
  void SetLzPartThreads(unsigned threads) { lzPartThreads_ = threads; }

  // Plain LZ at `level`. Solid entries that follow each other here share
  // their window and code tables.
  bool EncodeLz(const uint8_t* data, size_t size, int level, bool solidContinue,
                std::vector<uint8_t>& out);

  // One entry of consecutive blocks, each segment coded as its kind says
  // (LZ at `level`, PPM with `options` when the model starts anew).
  bool EncodeSegments(const Segment* segments, size_t count, int level, const PpmOptions& options,
                      bool solidContinue, std::vector<uint8_t>& out);

  // Forgets everything; the next entry is not solid.
  void Reset();

 private:
  // Before the first block of an entry: a solid entry after plain LZ ends
  // that entry's block so that a block header follows.
  bool BeginEntry(bool solidContinue, std::vector<uint8_t>& out);
  // LZ blocks for `data`, ended by the code for a new block or, when `last`,
  // by the end of the entry (a following solid entry reads a header).
  bool AppendLzBlocks(const uint8_t* data, size_t size, int level, bool last,
                      std::vector<uint8_t>& out);
  // A PPM block's start (a fresh encoder when there is none) and end: the
  // end code, or a failed model dropped, and the block's bytes appended.
  bool StartPpmBlock(bool reset, const PpmOptions& options);
  bool FinishPpmBlock(bool ok, bool last, std::vector<uint8_t>& out);
  bool AppendPpmBlock(const uint8_t* data, size_t size, const PpmOptions& options, bool reset,
                      bool last, std::vector<uint8_t>& out);
  // The next chunk of `data` (entry position `position`) for `filter`: its
  // bytes as the filter expects them and the records that restore them, in
  // the order they are read, their starts counted from the chunk's first
  // byte (a record read `lead` bytes before it adds `lead`). Returns the
  // chunk size.
  size_t BuildFilterChunk(const FilterSpec& filter, const uint8_t* data, size_t size,
                          uint64_t position, std::vector<uint8_t>& transformed,
                          std::vector<FilterRecordFields>& records);
  // A whole stretch passed through `filter` (entry position `position`):
  // its bytes, and for each chunk its start in them and its records.
  struct FilteredData {
    std::vector<uint8_t> bytes;
    std::vector<size_t> chunkStarts;
    std::vector<std::vector<FilterRecordFields>> chunkRecords;
  };
  void FilterWhole(const FilterSpec& filter, const uint8_t* data, size_t size, uint64_t position,
                   FilteredData& whole);
  // EncodeWithFilter for an entry coded in parts: the whole entry filtered
  // first, each chunk's records put before the token that covers its first
  // byte.
  void EncodeFilteredInParts(const FilterSpec& filter, const uint8_t* data, size_t size, int level,
                             std::vector<uint8_t>& out);
  bool AppendFilteredPpmBlock(const Segment& s, const PpmOptions& options, bool reset, bool last,
                              uint64_t position, std::vector<uint8_t>& out);

  // Decodes the LZ entry at `from` of `out` (the decoder keeps the tables it
  // leaves); true when it gives `data`.
  bool DecodesBack(const std::vector<uint8_t>& out, size_t from, const uint8_t* data, size_t size,
                   bool solid);

  std::unique_ptr<PpmEncoder> ppm_;
  std::vector<uint8_t> ppmOut_;
  // An encoder for entries and blocks that stand alone, kept for the next.
  LzEncoder& LoneEncoder(int level);

  std::unique_ptr<LzEncoder> plainLz_;  // solid plain-LZ entries
  unsigned lzPartThreads_ = 0;
  int plainLevel_ = 0;
  std::unique_ptr<LzEncoder> loneLz_;
  int loneLevel_ = 0;
  // A decoder that follows the plain-LZ entries for the tables they leave.
  std::unique_ptr<ScratchSource> source_;
  std::unique_ptr<CountingSink> sink_;
  std::unique_ptr<LzDecoder> decoder_;
  bool started_ = false;       // an entry was written
  bool lastWasPlain_ = false;  // ... and it was plain LZ (its tables stay valid)
  bool ppmEntered_ = false;    // a PPM block was written in the current entry
  // Filter programs of the current entry, by number (their bytecode), and
  // the last region length and number the reader remembers.
  std::vector<std::vector<uint8_t>> entryPrograms_;
  std::vector<uint32_t> entryLengths_;
  uint32_t lastNumber_ = 0;
};

}  // namespace zeq
