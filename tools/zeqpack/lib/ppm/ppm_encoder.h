// PPM block encoder: drives the decoder's own context model with a range
// encoder, so both sides update the model through the same code. Besides
// plain characters it writes the escape sequences a PPM block carries inside
// the LZ stream: end of data, switch to a new block, filter records and
// matches. Output is appended to a byte vector; a block starts at a byte
// boundary of the packed stream and ends with FinishBlock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/ppm_model.h"
#include "zeqpack/lib/ppm/range_encoder.h"

namespace zeq {

// The defaults favour mixed text and source code: long contexts pay off on
// headers and licences, and 64 MB keeps restarts rare on tens of megabytes.
struct PpmOptions {
  int order = 16;     // 2..64; orders above 16 are 19, 22, ..., 64 (others round down)
  int memoryMb = 64;  // 1..256
  // Repeats of at least this many bytes (32..287) go as matches; 0: none.
  uint32_t matchMin = 0;
};

class PpmEncoder {
 public:
  // Escape codes that follow the escape byte.
  static constexpr uint8_t kCodeNewBlock = 0;
  static constexpr uint8_t kCodeLiteralEscape = 1;
  static constexpr uint8_t kCodeEnd = 2;
  static constexpr uint8_t kCodeFilter = 3;
  static constexpr uint8_t kCodeMatch = 4;
  static constexpr uint8_t kCodeRepeatByte = 5;

  // The escape byte a decoder starts with after a non-solid start.
  static constexpr int kInitialEscape = 2;

  explicit PpmEncoder(std::vector<uint8_t>* out);

  // The order a header can express: `order` clamped to 2..64 and rounded
  // down to 2..16, 19, 22, ..., 64.
  static int RepresentableOrder(int order);

  // Writes a block header and starts the coder. `reset` rebuilds the model
  // with `options` (it must be set for the first block); without it the model
  // continues and only the coder restarts. `newEscape` 0..255 puts a new
  // escape byte in the header. False when no model can be continued.
  bool StartBlock(bool reset, const PpmOptions& options = {}, int newEscape = -1);

  // One model character, no escape handling (the decoder's DecodePpmChar).
  bool EncodeChar(uint8_t c);
  // A data byte: the escape byte itself is written as escape + 1.
  bool EncodeLiteral(uint8_t c);
  bool EncodeLiterals(const uint8_t* data, size_t size);
  // Escape + 2: the entry's data ends here. Finishes the block.
  bool EncodeEndOfData();
  // Escape + 0: a new block header (of either kind) follows. Finishes the block.
  bool EncodeNewBlock();
  // Escape + 3 and the record: `first` carries the record's flag bits 0xF8,
  // the length form in its low 3 bits is chosen here. 1..65535 body bytes.
  bool EncodeFilterRecord(uint8_t first, const uint8_t* body, size_t size);
  // Escape + 4 (length 32..287, distance 2..0x1000001) or escape + 5
  // (length 4..259, distance 1).
  bool EncodeMatch(uint32_t length, uint32_t distance);
  static bool CanEncodeMatch(uint32_t length, uint32_t distance);

  // Flushes the coder; the decoder then has read exactly the bytes written.
  void FinishBlock();

  // Later output goes to `out` (for example the next solid entry's data).
  void SetOutput(std::vector<uint8_t>* out) {
    out_ = out;
    coder_.out = out;
  }

  int escape() const { return escape_; }
  // False once the model could not code a character (the output is unusable).
  bool ok() const { return ok_; }
  const PpmModel& model() const { return model_; }

 private:
  bool EncodeInContext(uint32_t x, uint8_t c);
  bool EncodeInMaskedContext(uint32_t x, uint8_t c);
  bool Fail();

  PpmModel model_;
  RangeEncoder coder_;
  std::vector<uint8_t>* out_;
  int escape_ = kInitialEscape;
  bool ok_ = true;
  bool open_ = false;
};

}  // namespace zeq
