// The optimal parse that passes over the positions inside long copies: the
// nodes it leaves unreached (copies at far distances start at four or five
// bytes) and parse windows that end inside a skipped stretch must still
// decode to the input.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decode/lz_decoder.h"
#include "support/memory_streams.h"
#include "support/pseudo_random.h"
#include "zeqpack/lib/lz/lz_encoder.h"

namespace zeq::test {
namespace {

// Copies of `length` bytes from `back` bytes before, every `every` bytes.
void AddCopies(std::vector<uint8_t>& v, size_t from, size_t back, size_t length, size_t every) {
  for (size_t i = from; i + length <= v.size(); i += every) {
    for (size_t k = 0; k < length; ++k) v[i + k] = v[i + k - back];
  }
}

std::vector<uint8_t> RoundTrip(const LzEncoder::Params& params, const std::vector<uint8_t>& in) {
  LzEncoder enc(params);
  std::vector<uint8_t> packed;
  enc.Encode(in.data(), in.size(), false, packed);
  MemorySource source;
  MemorySink sink;
  LzDecoder decoder(source, sink);
  source.Reset(packed);
  decoder.outputLimit = static_cast<int64_t>(in.size());
  decoder.DecodeEntry(29, false);
  return sink.bytes;
}

struct Input {
  const char* name;
  std::vector<uint8_t> bytes;
};

std::vector<Input> Inputs() {
  std::vector<Input> inputs;
  {
    // Long copies overlapped by longer ones that start a few bytes later.
    std::vector<uint8_t> v = PseudoRandomBytes(120000, 1, 16);
    AddCopies(v, 3000, 1500, 90, 131);
    AddCopies(v, 3003, 2900, 220, 257);
    inputs.push_back({"overlapping copies", std::move(v)});
  }
  {
    // Copies from beyond 0x2000 and 0x40000 bytes, whose Match form needs
    // four and five bytes.
    std::vector<uint8_t> v = PseudoRandomBytes(600000, 2);
    AddCopies(v, 0x42000, 0x41000, 70, 3001);
    AddCopies(v, 0x43000, 0x2400, 45, 1777);
    inputs.push_back({"far copies", std::move(v)});
  }
  {
    // Far copies that start a few bytes before the ends of the parse
    // windows, so that a window ends on a node no copy reaches.
    std::vector<uint8_t> v = PseudoRandomBytes(0x50000, 5);
    for (size_t end = 0x42000, k = 0; end < v.size(); end += 4096, ++k) {
      size_t at = end - 3 - k % 3;
      for (size_t j = 0; j < 100; ++j) v[at + j] = v[at + j - 0x41000];
    }
    inputs.push_back({"far copies at window ends", std::move(v)});
  }
  {
    // Runs across the ends of the parse windows.
    std::vector<uint8_t> v = PseudoRandomBytes(50000, 3, 4);
    for (size_t end = 4096; end + 300 < v.size(); end += 4096) {
      for (size_t k = end - 150; k < end + 150; ++k) v[k] = 0x55;
    }
    inputs.push_back({"runs over window ends", std::move(v)});
  }
  return inputs;
}

// With takeNice a nice copy also ends its window early: the next window
// starts there, over nodes an earlier window priced.
TEST(LzSkipParse, EverySkipLengthRoundTrips) {
  const std::vector<Input> inputs = Inputs();
  for (bool take : {false, true}) {
    for (uint32_t skip : {0u, 3u, 8u, 32u}) {
      for (uint32_t nice : {16u, 257u}) {
        LzEncoder::Params p = LzEncoder::ParamsForLevel(4);
        p.rowBits = 14;
        p.niceLength = nice;
        p.skipLength = skip;
        p.takeNice = take;
        for (const Input& in : inputs) {
          EXPECT_TRUE(RoundTrip(p, in.bytes) == in.bytes)
              << in.name << ", skip " << skip << ", nice " << nice << ", take " << take;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zeq::test
