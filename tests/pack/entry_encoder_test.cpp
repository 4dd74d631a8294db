// The per-entry packing choice: stored or compressed, the method and version
// written, and the solid chain that one decoder must be able to follow.
#include <gtest/gtest.h>

#include "decode/lz_decoder.h"
#include "pack/builder_fixture.h"
#include "support/memory_streams.h"
#include "zeqpack/lib/coding/entry_encoder.h"

namespace zeq {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

struct ChoiceCase {
  const char* what;
  int level;
  bool solid;
  std::string data;
  bool stored;
};

TEST(EntryEncoderTest, StoresWhatDoesNotPayAndCompressesTheRest) {
  const std::string text = test::TextLike(50000, 1);
  const std::string noise = test::RandomBytes(50000, 2);
  const ChoiceCase cases[] = {
      {"level 0 text", 0, false, text, true},
      {"level 0 solid text", 0, true, text, true},
      {"empty", 3, false, "", true},
      {"empty in a solid archive", 3, true, "", true},
      {"one byte", 3, false, "a", true},
      {"one byte in a solid archive", 3, true, "a", false},
      {"below the packable size", 5, false, std::string(31, 'z'), true},
      {"at the packable size", 5, false, std::string(32, 'z'), false},
      {"noise", 1, false, noise, true},
      {"noise in a solid archive", 1, true, noise, false},
      {"text level 1", 1, false, text, false},
      {"text level 5", 5, false, text, false},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    EntryEncoder encoder(c.level, c.solid);
    PackedEntry out;
    encoder.Encode(reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size(), out);
    EXPECT_EQ(out.Stored(), c.stored);
    EXPECT_FALSE(out.solidEntry);  // the first entry always starts afresh
    if (c.stored) {
      EXPECT_EQ(out.method, kMethodStored);
      EXPECT_EQ(out.needVersion, kStoredVersion);
      EXPECT_TRUE(out.packed.empty());
    } else {
      EXPECT_EQ(out.method, 0x30 + c.level);
      EXPECT_EQ(out.needVersion, kLzVersion);
      if (!c.solid) {
        EXPECT_LT(out.packed.size(), c.data.size());
      }
    }
  }
}

// Entries of a solid archive decode one after another through one decoder,
// each continuing the previous compressed entry's window and tables; stored
// entries in between leave both sides' state alone. (Solid entries after one
// past the window are covered by the archive round trips.)
TEST(EntryEncoderTest, SolidChainDecodesThroughOneDecoder) {
  const std::string text = test::TextLike(300000, 3);
  const std::vector<std::string> files = {text,
                                          "",
                                          "q",
                                          test::RandomBytes(20000, 4),
                                          text,
                                          std::string(100000, '\0'),
                                          "",
                                          text.substr(1000, 70000) + test::RandomBytes(10, 5),
                                          text.substr(5)};
  for (int level = 1; level <= 5; level += 2) {
    SCOPED_TRACE(level);
    EntryEncoder encoder(level, true);
    test::MemorySource source;
    test::MemorySink sink;
    LzDecoder decoder(source, sink);
    bool first = true;
    for (size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(i);
      std::vector<uint8_t> data = Bytes(files[i]);
      PackedEntry out;
      encoder.Encode(data.data(), data.size(), out);
      if (out.Stored()) {
        EXPECT_TRUE(data.empty());
        continue;
      }
      EXPECT_EQ(out.solidEntry, !first);
      first = false;
      source.Reset(out.packed);
      sink.bytes.clear();
      decoder.outputLimit = static_cast<int64_t>(data.size());
      decoder.DecodeEntry(out.needVersion, out.solidEntry);
      ASSERT_TRUE(sink.bytes == data);
      EXPECT_EQ(source.Consumed(), out.packed.size());
    }
  }
}

}  // namespace
}  // namespace zeq
