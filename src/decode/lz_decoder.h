// The decoder of the LZ/PPM compressed data (unpack versions 29 and 36): a
// 4 MiB sliding window filled from prefix-coded LZ blocks (or PPM blocks) and
// handed on in batches.
#pragma once

#include <cstdint>
#include <memory>

#include "decode/bit_reader.h"
#include "decode/filter_machine.h"
#include "decode/filter_records.h"
#include "decode/huff_table.h"
#include "decode/packed_stream.h"
#include "decode/ppm_model.h"

namespace zeq {

inline constexpr uint32_t kWindowSize = 4194304;
inline constexpr uint32_t kWindowMask = kWindowSize - 1;
// The longest LZ match; also the free space kept ahead of the write position.
inline constexpr uint32_t kMaxLzMatch = 260;
// The longest copy a PPM block codes (escape 4 with length byte 255).
inline constexpr uint32_t kMaxPpmMatch = 287;

inline constexpr uint32_t kMainSymbols = 299;
inline constexpr uint32_t kDistSymbols = 60;
inline constexpr uint32_t kLowDistSymbols = 17;
inline constexpr uint32_t kRepLenSymbols = 28;
inline constexpr uint32_t kLengthCodeSymbols = 20;
inline constexpr uint32_t kTableLengths =
    kMainSymbols + kDistSymbols + kLowDistSymbols + kRepLenSymbols;  // 404

class LzDecoder {
 public:
  // The source is read for packed bytes, the sink receives unpacked ones;
  // neither is owned. Ends the process when the window cannot be allocated.
  LzDecoder(PackedSource& source, UnpackedSink& sink);
  ~LzDecoder();
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  // Decodes the current entry when `version` is 29 or 36; other versions
  // decode nothing. Set outputLimit first. The result is judged by the
  // sink's byte count and CRC.
  void DecodeEntry(int32_t version, bool solid);

  void StartEntry(bool solid);

  // Reads a block header: new code tables, or the start of a PPM block.
  bool ReadCodeTables();
  // After end-of-block symbol 256.
  bool ReadBlockEnd();
  // After symbol 257: the framing of a filter record in the bit stream.
  bool ReadFilterRecord();

  // Copies `length` bytes from `distance` back; any length, wrap-safe.
  void CopyMatch(uint32_t length, uint32_t distance);

  void FlushWindow();
  void FlushRange(uint32_t start, uint32_t end);
  void EmitBytes(const uint8_t* data, uint32_t size);

  // Starts a PPM block at the current (byte-aligned) input position.
  bool StartPpmBlock();
  // Decodes PPM characters while no refill or flush is due; false stops the
  // entry.
  bool DecodePpmStep();
  // Parses one filter record and schedules its filter.
  bool AddFilter(uint8_t first, const uint8_t* bytes, int32_t length);
  // Forgets every known and pending filter.
  void ResetFilters();
  bool HasPendingFilters() const { return !filters.pendingFilters.empty() && filters.HasPending(); }
  // Decoding stops soon after the entry's output passes outputLimit: a
  // damaged stream that never ends must not fill the whole window first.
  // Not while filters are pending: their regions decide what a flush hands on.
  bool WatchesOutputLimit() const { return outputCount < outputLimit && !HasPendingFilters(); }
  bool PastOutputLimit() const {
    return WatchesOutputLimit() &&
           outputCount + ((writePos - flushedPos) & kWindowMask) > outputLimit;
  }

  DecoderInput input;
  UnpackedSink* sink;

  int32_t ppmEscape = 2;
  bool tablesValid = false;
  bool blockIsPpm = false;

  HuffTable mainTable;
  HuffTable distTable;
  HuffTable lowDistTable;
  HuffTable repLenTable;
  HuffTable lengthCodeTable;

  uint32_t recentDistances[4] = {};
  uint32_t repeatDistance = 0;
  uint32_t repeatLength = 0;
  uint32_t writePos = 0;
  uint32_t flushedPos = 0;
  uint8_t previousLengths[kTableLengths] = {};

  // kWindowSize bytes plus slack for chunked copies near the end.
  uint8_t* window;

  int64_t outputLimit = 0;
  int64_t outputCount = 0;
  int32_t lowDistLast = 0;
  int32_t lowDistRepeats = 0;

  FilterMachine machine;
  FilterRecords filters;
  PpmModel ppm;

 private:
  // The PPM model reads its header and coder bytes from the decoder input.
  class PpmInput final : public PpmByteSource {
   public:
    explicit PpmInput(DecoderInput& in) : in_(in) {}
    uint8_t FetchByte() override { return in_.FetchByte(); }

   private:
    DecoderInput& in_;
  };

  // After escape 3 in a PPM block.
  bool ReadPpmFilterRecord();

  PpmInput ppmInput{input};
  uint8_t* windowBlock_;                 // the allocation the aligned window lies in
  std::unique_ptr<uint8_t[]> ppmRecord;  // body of a PPM-framed record, made on first use

  // Decodes LZ symbols while no refill or flush is due; false stops the entry.
  bool DecodeLzSymbols();
};

}  // namespace zeq
