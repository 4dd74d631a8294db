// Packs the data of one file entry: the bytes as they are when compression
// does not pay, otherwise LZ at the archive's level, LZ over data passed
// through a standard filter (executables, pictures, sound), or PPM (text).
// In a solid archive every entry continues one stream, so entries are never
// taken back out of it once encoded; the choice between codings is made on
// trial encodings outside the stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/block_format.h"
#include "zeqpack/lib/coding/mixed_stream_writer.h"
#include "zeqpack/lib/coding/segment_planner.h"
#include "zeqpack/lib/ppm/ppm_encoder.h"

namespace zeq {

class LzEncoder;

inline constexpr uint8_t kStoredVersion = 20;
inline constexpr uint8_t kLzVersion = 29;

enum class MethodChoice : uint8_t { Auto, Lz, Ppm };

// The lowest level at which text is coded with PPM unless a method is asked
// for: smaller than LZ on text, but its decoding is many times slower.
inline constexpr int kPpmTextLevel = 4;
enum class FilterChoice : uint8_t { Auto, Off, Forced };

struct CodingOptions {
  // Auto: PPM for text outside solid archives from kPpmTextLevel on, LZ for the rest. Ppm: PPM for
  // every file that no forced filter claims.
  MethodChoice method = MethodChoice::Auto;
  // Auto: the filter the content probe names; Forced: `forced` for every file.
  FilterChoice filter = FilterChoice::Auto;
  FilterSpec forced;
  PpmOptions ppm;
  // The best level chooses PPM orders by content (these), unless ppmGiven:
  // then `ppm` serves text.
  bool ppmGiven = false;
  // Text: with repeats of 200+ bytes as matches (1.4 % smaller on the 48 MB
  // text corpus), order 19 codes it 0.34 % smaller than 16 (22: 0.39 %
  // larger) and decodes as fast.
  PpmOptions bestText{19, 256, 200};
  // Code: repeats of 48+ bytes as matches make the libraries of the mixed
  // corpus 1.9 % smaller (40 and 64: 1.9 % less a hair, 96: 1.5 %).
  PpmOptions bestBinary{7, 256, 48};
  // How the best level splits data into runs of text and binary data.
  size_t planPiece = kPlanPiece;
  size_t planMinRun = kPlanMinRun;
  // Files up to this size are coded every way that may suit them and the
  // smallest result is kept; larger ones take what the probe suggests.
  size_t trialLimit = size_t{8} << 20;
  // Threads that parse the parts of a large file coded with LZ outside solid
  // archives (the parts, and so the output, do not depend on it).
  unsigned threads = 1;

  bool PlainLz() const { return method == MethodChoice::Lz && filter == FilterChoice::Off; }
};

// How an entry's data was coded.
// Segmented: PPM blocks, each restarting the model with the order that suits
// its run of text or machine code (the latter through the x86 filter).
enum class EntryCoding : uint8_t { Stored, Lz, Ppm, Filtered, Segmented };

struct PackedEntry {
  uint8_t method = kMethodStored;
  uint8_t needVersion = kStoredVersion;
  // The decoder continues the previous compressed entry's window and tables.
  bool solidEntry = false;
  // The packed bytes; empty for a stored entry, whose data is the input itself.
  std::vector<uint8_t> packed;
  EntryCoding coding = EntryCoding::Stored;
  FilterSpec filter;  // EntryCoding::Filtered
  // EntryCoding::Segmented: its runs, and how many of them are x86 code.
  uint32_t runs = 0;
  uint32_t x86Runs = 0;

  bool Stored() const { return method == kMethodStored; }
};

// "lz", "ppm", "x86", "x86e8", "delta:N", "rgb:W", "audio:N", "stored", or for
// segmented entries "ppm+x86" (one run of code) or "ppm*N" (N runs).
std::string CodingName(const PackedEntry& entry);

class EntryEncoder {
 public:
  // Smaller files are stored outside solid archives: the code tables alone
  // take more room than such a file.
  static constexpr size_t kMinPackable = 32;
  // Inside a solid stream, smaller files keep the previous entry's block
  // kind: a switch costs new code tables or a new model block.
  static constexpr size_t kSolidSwitchMin = 8 * 1024;

  // `level` 0 stores everything; 1..5 are the LZ levels.
  EntryEncoder(int level, bool solid, const CodingOptions& coding = {});
  ~EntryEncoder();
  EntryEncoder(const EntryEncoder&) = delete;
  EntryEncoder& operator=(const EntryEncoder&) = delete;

  void Encode(const uint8_t* data, size_t size, PackedEntry& out);

  int Level() const { return level_; }
  bool Solid() const { return solid_; }

 private:
  struct Candidate {
    EntryCoding coding;
    FilterSpec filter;
    std::vector<PlannedRun> plan{};  // Segmented
  };
  // The best level: runs of text and of binary data, each with its model.
  bool SegmentedCandidates(const uint8_t* data, size_t size, std::vector<Candidate>& list) const;
  PpmOptions RunOptions(const PlannedRun& run) const;
  std::vector<Candidate> Candidates(const uint8_t* data, size_t size) const;
  // Codes one entry with `writer`; false when the data cannot be coded so.
  bool EncodeWith(MixedStreamWriter& writer, const Candidate& c, const uint8_t* data, size_t size,
                  bool solidContinue, std::vector<uint8_t>& out) const;
  void EncodePlain(const uint8_t* data, size_t size, PackedEntry& out);
  void EncodeMixed(const uint8_t* data, size_t size, PackedEntry& out);

  // Solid streams: what share (percent) of `data` repeats stretches of the
  // recent entries, which LZ codes almost for free. Approximate: blocks of
  // earlier entries at fixed offsets, found anywhere in `data`.
  int RepeatedShare(const uint8_t* data, size_t size) const;
  void RememberBlocks(const uint8_t* data, size_t size);

  int level_;
  bool solid_;
  std::unordered_set<uint64_t> recentBlocks_;
  size_t recentBytes_ = 0;
  CodingOptions coding_;
  bool streamStarted_ = false;  // a compressed entry has been written
  EntryCoding lastCoding_ = EntryCoding::Stored;
  std::unique_ptr<LzEncoder> lz_;              // made on first use: its tables are large
  std::unique_ptr<MixedStreamWriter> stream_;  // the solid stream, or each entry
  std::unique_ptr<MixedStreamWriter> trial_;   // trial encodings for a solid stream
};

}  // namespace zeq
