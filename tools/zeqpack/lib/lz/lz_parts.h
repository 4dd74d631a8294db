// One LZ stream coded in parts side by side. Each part is parsed by an
// encoder of its own that knows the window before it (so its copies reach as
// far back as in one pass) but starts with no recent distances and its own
// prices; one writer then puts the parts' tokens in a single stream. A part
// that starts with no recent distances names only copies of its own by them,
// which the stream holds in the same slots; every token is checked against
// the stream's state all the same, and re-expressed where it differs. The
// parts depend on the data's size only, so the stream is the same whatever
// the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "zeqpack/lib/lz/lz_encoder.h"
#include "zeqpack/lib/lz/lz_tokens.h"

namespace zeq {

// Data of at least twice this size is coded in parts of this size.
inline constexpr size_t kLzPartSize = size_t{8} << 20;

// True when EncodeLzInParts codes `size` bytes in more than one part.
inline bool CodedInParts(size_t size) {
  return size >= 2 * kLzPartSize;
}

// Filter records that travel with the data: group g goes in before the token
// that covers byte starts[g], framed by `frame` once the writer knows how far
// (`lead`, less than a copy's length) that byte lies past the point where the
// decoder reads them.
struct LzRecordGroups {
  std::vector<size_t> starts;  // ascending
  std::function<std::vector<std::vector<uint8_t>>(size_t group, uint32_t lead)> frame;
};

// Appends a non-solid entry's packed data to `out`, parts parsed by up to
// `threads` threads at a time, with `records` when given.
void EncodeLzInParts(const LzEncoder::Params& params, const uint8_t* data, size_t size,
                     unsigned threads, std::vector<uint8_t>& out,
                     const LzRecordGroups* records = nullptr);

// Rewrites `tokens`, parsed from state `assumed` over the bytes from `data`
// on, so that they copy the same bytes when decoded from state `real`.
// Both states move on to after the tokens; returns the bytes they cover.
size_t RebaseTokens(std::vector<LzToken>& tokens, LzCopyState& assumed, LzCopyState& real,
                    const uint8_t* data);

}  // namespace zeq
