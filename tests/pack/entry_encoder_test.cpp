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

// One encoder serves all the entries of an archive (its tables are too large
// to make per file); outside a solid archive an entry must come out as a
// fresh encoder would make it, whatever came before.
TEST(EntryEncoderTest, AnEntryDoesNotDependOnTheEntryBeforeIt) {
  std::string code =
      "\x7F"
      "ELF";
  code.resize(64, '\0');
  code[4] = 2;
  code[18] = 62;
  for (uint32_t i = 0; i < 6000; ++i) {
    code += static_cast<char>(i % 3 == 0 ? 0xE8 : 0x48);
    code += test::RandomBytes(7, i % 50);
  }
  const std::string before = test::TextLike(200000, 7) + test::RandomBytes(30000, 8);
  const std::string entries[] = {test::TextLike(60000, 9), code,
                                 test::TextLike(40000, 10) + code.substr(0, 30000)};
  CodingOptions plainLz;
  plainLz.method = MethodChoice::Lz;
  plainLz.filter = FilterChoice::Off;
  CodingOptions forcedX86;
  forcedX86.filter = FilterChoice::Forced;
  forcedX86.forced = FilterSpec{KindX86Call, 1, 0, 0};
  const struct {
    const char* what;
    CodingOptions options;
  } codings[] = {{"auto", {}}, {"plain LZ", plainLz}, {"x86 filter", forcedX86}};
  for (const auto& coding : codings) {
    for (int level = 1; level <= 5; ++level) {
      for (size_t e = 0; e < std::size(entries); ++e) {
        SCOPED_TRACE(testing::Message() << coding.what << ", level " << level << ", entry " << e);
        EntryEncoder reused(level, false, coding.options);
        PackedEntry first;
        reused.Encode(test::Bytes(before), before.size(), first);
        PackedEntry again;
        reused.Encode(test::Bytes(entries[e]), entries[e].size(), again);
        EntryEncoder fresh(level, false, coding.options);
        PackedEntry alone;
        fresh.Encode(test::Bytes(entries[e]), entries[e].size(), alone);
        EXPECT_EQ(again.coding, alone.coding);
        EXPECT_TRUE(again.packed == alone.packed);
      }
    }
  }
}

}  // namespace
}  // namespace zeq
