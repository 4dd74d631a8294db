// Archives whose entries go through filters or PPM, built by the builder and
// extracted bit for bit by the extraction job; the codings the encoder picks
// for each kind of content, and forced codings.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "pack/builder_fixture.h"
#include "pack/filtered_samples.h"
#include "zeqpack/lib/coding/entry_encoder.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;
using test::BuilderTest;
using test::Bytes;

// A real x86-64 executable when the system has one.
std::string SystemExecutable() {
  // Tries the paths in order and returns the first one found, read whole and unchanged; an empty
  // result means none was found, and callers then leave out the executable cases.
  for (const char* p : {"/usr/bin/ls", "/bin/ls", "/usr/bin/bash"}) {
    if (fs::exists(p)) {
      std::ifstream in(p, std::ios::binary);
      return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
  }
  return {};
}

// Each call builds its own encoder, so no history carries from one case into the next; the default
// level of 3 is also the one the expected method byte 0x33 stands for.
PackedEntry EncodeOne(const std::string& data, const CodingOptions& coding, int level = 3) {
  EntryEncoder encoder(level, false, coding);
  PackedEntry out;
  encoder.Encode(Bytes(data), data.size(), out);
  return out;
}

// The baseline that a filtered or PPM choice must beat: LZ with every filter switched off.
CodingOptions PlainLz() {
  CodingOptions c;
  c.method = MethodChoice::Lz;
  c.filter = FilterChoice::Off;
  return c;
}

TEST(FilteredEntryTest, PicksTheCodingThatSuitsTheContentAndBeatsLz) {
  struct Case {
    const char* what;
    std::string data;
    EntryCoding coding;
    StandardFilterKind filter;
  };
  // KindNone in the filter column means the kind goes unchecked; the 24-bit bitmap may take either
  // of two filters, as the note below says.
  std::vector<Case> cases = {
      {"24-bit bitmap", test::Bitmap(200, 120, 24), EntryCoding::Filtered, KindNone},
      {"32-bit bitmap", test::Bitmap(150, 100, 32), EntryCoding::Filtered, KindDelta},
      {"stereo sound", test::Wave(2, 16, 40000), EntryCoding::Filtered, KindAudio},
      {"text", test::TextLike(150000, 21), EntryCoding::Lz, KindNone},
      {"UTF-8 text", test::Utf8Text(100000), EntryCoding::Lz, KindNone},
      {"random", test::RandomBytes(50000, 22), EntryCoding::Stored, KindNone},
      {"zeros", std::string(100000, '\0'), EntryCoding::Lz, KindNone},
  };
  std::string exe = SystemExecutable();
  // Only when a system executable was found; its calls and jumps should draw the x86 filter.
  if (!exe.empty()) cases.push_back({"executable", exe, EntryCoding::Filtered, KindX86CallJump});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Default options leave both the method and the filter to the encoder.
    PackedEntry chosen = EncodeOne(c.data, CodingOptions{});
    EXPECT_EQ(chosen.coding, c.coding) << CodingName(chosen);
    // Pictures may do better with either of the two filters that suit them.
    if (c.coding == EntryCoding::Filtered && c.filter != KindNone) {
      EXPECT_EQ(chosen.filter.kind, c.filter);
    }
    // Filtered and PPM entries carry the LZ version and method 0x30 plus the level, here 0x30 + 3
    // = 0x33, the same rule the level test below checks.
    if (c.coding == EntryCoding::Filtered || c.coding == EntryCoding::Ppm) {
      EXPECT_EQ(chosen.needVersion, kLzVersion);
      EXPECT_EQ(chosen.method, 0x33);
      // The choice must come out strictly smaller than plain LZ on the same data, or taking it
      // gains nothing.
      PackedEntry lz = EncodeOne(c.data, PlainLz());
      EXPECT_LT(chosen.packed.size(), lz.packed.size());
    }
  }
}

TEST(FilteredEntryTest, TakesWhatTheProbeSaysAboveTheTrialSize) {
  CodingOptions c;
  // Both samples exceed the 1000-byte trial limit: the wave is 4000 frames × 2 channels × 2 bytes
  // + 44 header bytes = 16044 bytes, and the text is 5000 bytes.
  c.trialLimit = 1000;
  std::string wave = test::Wave(2, 16, 4000);
  PackedEntry out = EncodeOne(wave, c);
  EXPECT_EQ(out.coding, EntryCoding::Filtered);
  EXPECT_EQ(out.filter.kind, KindAudio);
  std::string text = test::TextLike(5000, 23);
  EXPECT_EQ(EncodeOne(text, c, kPpmTextLevel).coding, EntryCoding::Ppm);
}

TEST(FilteredEntryTest, TextTakesPpmFromItsLevelOnWhenThatIsSmaller) {
  // Below kPpmTextLevel text stays on LZ, which unpacks many times faster.
  for (const std::string& text : {test::TextLike(150000, 21), test::Utf8Text(100000)}) {
    // Runs up to and including kPpmTextLevel, so each level on both sides of the threshold is
    // covered.
    for (int level = 1; level <= kPpmTextLevel; ++level) {
      SCOPED_TRACE(level);
      PackedEntry chosen = EncodeOne(text, CodingOptions{}, level);
      if (level < kPpmTextLevel) {
        EXPECT_EQ(chosen.coding, EntryCoding::Lz) << CodingName(chosen);
        continue;
      }
      EXPECT_EQ(CodingName(chosen), "ppm");
      // For example, level 5 would give method 0x35.
      EXPECT_EQ(chosen.method, 0x30 + level);
      EXPECT_LT(chosen.packed.size(), EncodeOne(text, PlainLz(), level).packed.size());
    }
  }
}

class FilteredArchiveTest : public BuilderTest {
 protected:
  // again.txt is made with the same generator and seed as readme.txt, so the two are identical;
  // tiny, empty and short.txt cover sizes too small to gain from any coding.
  void MakeTree() {
    fs::path src = root_ / "src";
    std::string exe = SystemExecutable();
    if (!exe.empty()) Write(src / "bin" / "tool", exe);
    Write(src / "media" / "pic.bmp", test::Bitmap(240, 160, 24));
    Write(src / "media" / "pic32.bmp", test::Bitmap(120, 90, 32));
    Write(src / "media" / "tone.wav", test::Wave(2, 16, 60000));
    Write(src / "media" / "mono.wav", test::Wave(1, 8, 30000));
    Write(src / "doc" / "readme.txt", test::TextLike(120000, 31));
    Write(src / "doc" / "notes.txt", test::Utf8Text(40000));
    Write(src / "doc" / "short.txt", "a few words of text");
    Write(src / "doc" / "tiny", "x");
    Write(src / "doc" / "empty", "");
    Write(src / "data" / "noise.bin", test::RandomBytes(30000, 32));
    Write(src / "data" / "zeros", std::string(70000, '\0'));
    Write(src / "data" / "again.txt", test::TextLike(120000, 31));
  }
  // Builds, extracts and compares; the codings used, by archive name.
  std::map<std::string, std::string> RoundTrip(const BuildOptions& options) {
    // Appended rather than "x" + ...: GCC 12 warns falsely about the latter.
    std::string name = "x";
    // The counter gives each round trip its own name, x1, x2 and so on, so one run never extracts
    // over another.
    name += std::to_string(++runs_);
    return RoundTripTree(options, "out.zeq", name);
  }
  int runs_ = 0;
};

TEST_F(FilteredArchiveTest, DefaultOptionsSolidAndNotExtractBitForBit) {
  MakeTree();
  for (int level : {3, kPpmTextLevel}) {
    for (bool solid : {false, true}) {
      SCOPED_TRACE((solid ? "solid, level " : "not solid, level ") + std::to_string(level));
      BuildOptions options;
      options.solid = solid;
      options.level = level;
      auto codings = RoundTrip(options);
      // Archive names use backslash separators.
      const std::string picture = codings["media\\pic.bmp"];
      // 720 is the row width of pic.bmp: 240 pixels × 3 bytes, already a multiple of 4. The 3 and
      // 4 in the delta names are bytes per pixel, and audio:4 is the block of 2 channels × 2
      // bytes.
      EXPECT_TRUE(picture == "rgb:720" || picture == "delta:3") << picture;
      EXPECT_EQ(codings["media\\pic32.bmp"], "delta:4");
      EXPECT_EQ(codings["media\\tone.wav"], "audio:4");
      // Solid streams keep text on LZ, which copies from earlier entries.
      EXPECT_EQ(codings["doc\\readme.txt"], solid || level < kPpmTextLevel ? "lz" : "ppm");
      // The tool exists only when a system executable was found; in a solid archive it stays on
      // LZ.
      if (fs::exists(root_ / "src" / "bin" / "tool")) {
        EXPECT_EQ(codings["bin\\tool"], solid ? "lz" : "x86");
      }
    }
  }
}

TEST_F(FilteredArchiveTest, ForcedCodingsExtractBitForBit) {
  MakeTree();
  struct Case {
    const char* what;
    MethodChoice method;
    FilterChoice filter;
    FilterSpec forced;
    const char* textCoding;
  };
  // Each forced spec applies to every entry, so readme.txt must show the forced filter's own name,
  // such as x86e8 for the call filter.
  FilterSpec x86{KindX86Call, 1, 0, 0};
  FilterSpec delta{KindDelta, 2, 0, 0};
  FilterSpec rgb{KindRgb, 1, 9, 0};
  FilterSpec audio{KindAudio, 3, 0, 0};
  const Case cases[] = {
      {"ppm everywhere", MethodChoice::Ppm, FilterChoice::Auto, {}, "ppm"},
      {"lz, filters by content", MethodChoice::Lz, FilterChoice::Auto, {}, "lz"},
      {"plain lz", MethodChoice::Lz, FilterChoice::Off, {}, "lz"},
      {"auto without filters", MethodChoice::Auto, FilterChoice::Off, {}, "lz"},
      {"x86e8 everywhere", MethodChoice::Auto, FilterChoice::Forced, x86, "x86e8"},
      {"delta:2 everywhere", MethodChoice::Auto, FilterChoice::Forced, delta, "delta:2"},
      {"rgb:9 everywhere", MethodChoice::Auto, FilterChoice::Forced, rgb, "rgb:9"},
      {"audio:3 everywhere", MethodChoice::Auto, FilterChoice::Forced, audio, "audio:3"},
  };
  for (const Case& c : cases) {
    for (bool solid : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (solid ? ", solid" : ""));
      BuildOptions options;
      options.solid = solid;
      options.coding.method = c.method;
      options.coding.filter = c.filter;
      options.coding.forced = c.forced;
      auto codings = RoundTrip(options);
      // Only automatic method choice without a forced filter lets solid text fall back to LZ, as
      // in the test above; explicit methods and forced filters hold in both modes.
      const bool autoText = c.method == MethodChoice::Auto && c.filter != FilterChoice::Forced;
      EXPECT_EQ(codings["doc\\readme.txt"], solid && autoText ? "lz" : c.textCoding);
    }
  }
}

TEST_F(FilteredArchiveTest, SmallPpmMemoryRestartsTheModelAndStillRoundTrips) {
  fs::path src = root_ / "src";
  // Several megabytes of varied text fill a 1 MB model many times over.
  std::string text;
  // Appends 200000-byte pieces with seeds 40, 41 and so on until the text reaches 3u << 20 =
  // 3145728 bytes: 15 pieces make 3000000, so 16 pieces are needed, giving 3200000.
  for (uint32_t seed = 40; text.size() < (3u << 20); ++seed) text += test::TextLike(200000, seed);
  Write(src / "long.txt", text);
  Write(src / "more.txt", test::TextLike(300000, 90));
  // Each model order is run with the 1 MB limit in both solid and non-solid archives.
  for (int order : {2, 6, 64}) {
    for (bool solid : {false, true}) {
      SCOPED_TRACE("order " + std::to_string(order) + (solid ? ", solid" : ""));
      BuildOptions options;
      options.solid = solid;
      options.coding.method = MethodChoice::Ppm;
      options.coding.ppm.memoryMb = 1;
      options.coding.ppm.order = order;
      auto codings = RoundTrip(options);
      EXPECT_EQ(codings["long.txt"], "ppm");
    }
  }
}

}  // namespace
}  // namespace zeq
