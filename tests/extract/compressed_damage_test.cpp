// Damaged packed data inside an otherwise sound archive: the entry fails its
// CRC (exit code 3), its output is removed, and the walk goes on. Whatever
// the bytes, decoding ends: no crash, no hang.
#include <functional>

#include "extract/extract_fixture.h"
#include "pack/packed_entries.h"
#include "pack/sample_data.h"

namespace zeq::test {
namespace {

using Lines = std::vector<std::string>;
using Damage = std::function<void(std::vector<uint8_t>&, std::mt19937&)>;

// Damage is applied in place to one entry's packed bytes and may draw from the generator. Only
// cases whose name contains "random" are run with more than one seed.
struct DamageCase {
  const char* what;
  Damage apply;
};

// Offsets past the end hit the last byte: with 10 bytes, at = 20 flips d[9]. Empty data is left as
// it is.
void FlipAt(std::vector<uint8_t>& d, size_t at, uint8_t mask) {
  if (!d.empty()) d[std::min(at, d.size() - 1)] ^= mask;
}

const DamageCase kDamage[] = {
    {"random bytes",
     [](auto& d, auto& rng) {
       for (auto& b : d) b = static_cast<uint8_t>(rng());
     }},
    {"random bytes, three times as many",
     [](auto& d, auto& rng) {
       // The original bytes are kept only as far as their length. Then every byte of the tripled
       // buffer is overwritten with random values.
       d.resize(d.size() * 3);
       for (auto& b : d) b = static_cast<uint8_t>(rng());
     }},
    {"all zero", [](auto& d, auto&) { std::fill(d.begin(), d.end(), 0); }},
    {"all ones", [](auto& d, auto&) { std::fill(d.begin(), d.end(), 0xFF); }},
    {"cut to half", [](auto& d, auto&) { d.resize(d.size() / 2); }},
    {"cut to 30 bytes", [](auto& d, auto&) { d.resize(30); }},
    {"cut to one byte", [](auto& d, auto&) { d.resize(1); }},
    {"no bytes", [](auto& d, auto&) { d.clear(); }},
    // (The last byte or two may hold only the end-of-entry code.)
    {"40 bytes missing at the end", [](auto& d, auto&) { d.resize(d.size() - 40); }},
    {"table header flipped", [](auto& d, auto&) { FlipAt(d, 3, 0x10); }},
    {"bit flipped a third in", [](auto& d, auto&) { FlipAt(d, d.size() / 3, 0x04); }},
    {"random bits flipped",
     [](auto& d, auto& rng) {
       // Eight flips, each of one random bit at a random offset. The same offset can be hit twice,
       // which undoes the first flip.
       for (int i = 0; i < 8; ++i)
         FlipAt(d, rng() % d.size(), static_cast<uint8_t>(1 << (rng() % 8)));
     }},
    {"random stretch overwritten",
     [](auto& d, auto& rng) {
       // Up to 64 bytes from a random start. The stretch is shorter when it starts within 64 bytes
       // of the end.
       size_t at = rng() % d.size();
       for (size_t i = at; i < d.size() && i < at + 64; ++i) d[i] = static_cast<uint8_t>(rng());
     }},
};

class CompressedDamageTest : public ExtractTest,
                             public ::testing::WithParamInterface<std::tuple<int, bool>> {
 protected:
  // The damaged file, then one that must extract whole when the archive is
  // not solid.
  std::vector<PlainFile> Files() const {
    // The repeated text gives LZ long matches, and the random block sits between them. x.bin is
    // 50000 + 4000 + 150000 + 300 = 204300 bytes.
    std::string text = TextLike(150000, 41);
    return {{"before.txt", TextLike(20000, 40)},
            {"x.bin", text.substr(0, 50000) + RandomBytes(4000, 42) + text + text.substr(9, 300)},
            {"after.txt", TextLike(30000, 43)}};
  }
};

TEST_P(CompressedDamageTest, EndsInACrcFailure) {
  auto [level, solid] = GetParam();
  const std::vector<PlainFile> files = Files();
  const std::vector<EntrySpec> sound = PackFiles(files, level, solid);
  // x.bin must be packed, so that the damage hits compressed data and not stored bytes.
  ASSERT_NE(sound[1].method, kMethodStored);
  for (const DamageCase& c : kDamage) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      std::mt19937 rng(seed);
      // A copy, so that each case damages the sound bytes and not earlier damage.
      std::vector<EntrySpec> entries = sound;
      c.apply(entries[1].data, rng);
      SaveEntries(entries, solid ? MainFlag::SolidArchive : 0);
      // The lines and the recorded exit code are cleared so each run is checked on its own.
      ui.lines.clear();
      ResetErrorState();
      EXPECT_EQ(Run('X', kOverwriteAll), 3);
      EXPECT_TRUE(Read("before.txt") == files[0].content);
      EXPECT_FALSE(fs::exists("x.bin"));
      Lines errors = ui.ErrorLines();
      ASSERT_FALSE(errors.empty());
      EXPECT_EQ(errors[0], "CRC failed in x.bin");
      // In a solid archive, after.txt is decoded from the same stream right after the damaged
      // entry.
      if (solid) {
        // What follows in the stream may or may not survive; it is never
        // left behind broken.
        EXPECT_LE(errors.size(), 2u);
        if (errors.size() == 2) {
          EXPECT_EQ(errors[1], "CRC failed in after.txt");
          EXPECT_FALSE(fs::exists("after.txt"));
        }
      } else {
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_TRUE(Read("after.txt") == files[2].content);
      }
      fs::remove("before.txt");
      fs::remove("after.txt");
      // Deterministic damage needs one run only.
      if (std::string(c.what).find("random") == std::string::npos) break;
    }
  }
}

// The archive file ends inside the packed data of its last entry.
TEST_P(CompressedDamageTest, ArchiveCutInsideThePackedData) {
  auto [level, solid] = GetParam();
  const std::vector<PlainFile> files = Files();
  std::vector<EntrySpec> entries = PackFiles(files, level, solid);
  // The archive is written without an end block, and the cut removes half of x.bin's packed data
  // from the file's tail. With 60000 packed bytes, for example, the last 30000 are gone.
  ArchiveWriter w = Start(solid ? MainFlag::SolidArchive : 0);
  w.AddEntry(entries[0]);
  w.AddEntry(entries[1]);
  std::vector<uint8_t> bytes = w.Bytes();
  bytes.resize(bytes.size() - entries[1].data.size() / 2);
  std::ofstream(archive_, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(Run('X', kOverwriteAll), 3);
  EXPECT_TRUE(Read("before.txt") == files[0].content);
  EXPECT_FALSE(fs::exists("x.bin"));
  Lines errors = ui.ErrorLines();
  // Other lines may accompany the CRC failure, so this only checks that the line is among them. On
  // failure, all the lines are printed.
  EXPECT_NE(std::find(errors.begin(), errors.end(), "CRC failed in x.bin"), errors.end())
      << testing::PrintToString(errors);
}

// Three levels, solid or not, give six suites, named for example Level3Solid or Level1.
INSTANTIATE_TEST_SUITE_P(Levels, CompressedDamageTest,
                         ::testing::Combine(::testing::Values(1, 3, 5), ::testing::Bool()),
                         [](const auto& info) {
                           return "Level" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "Solid" : "");
                         });

}  // namespace
}  // namespace zeq::test
