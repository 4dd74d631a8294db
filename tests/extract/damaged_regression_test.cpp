// Small damaged archives made by the writer, each with the exit code, the
// line and the outputs that extraction and testing must agree on. Every
// case is a reproducer of a way damage once passed as success.
#include <sys/stat.h>

#include "base/error_state.h"
#include "extract/extract_fixture.h"
#include "zeqpack/lib/coding/entry_encoder.h"

namespace zeq::test {
namespace {

const std::string kText =
    "The quick brown fox jumps over the lazy dog; the lazy dog sleeps on. "
    "The quick brown fox jumps over the lazy dog; the lazy dog sleeps on.\n";

EntrySpec Packed(const std::string& name, const std::string& content) {
  EntryEncoder encoder(3, false);
  PackedEntry packed;
  encoder.Encode(reinterpret_cast<const uint8_t*>(content.data()), content.size(), packed);
  EntrySpec e;
  e.name = name;
  e.method = packed.method;
  e.needVersion = packed.needVersion;
  e.data = packed.Stored() ? std::vector<uint8_t>(content.begin(), content.end()) : packed.packed;
  e.unpackedSize = content.size();
  e.dataCrc = Crc32Of(content.data(), content.size());
  e.attributes = 0x20;
  return e;
}

struct DamageCase {
  const char* what;
  // Entries and whether the end block is written.
  std::vector<EntrySpec> entries;
  bool endBlock;
  int code;             // for both extraction and test
  const char* line;     // an error line both show; null: none
  const char* missing;  // an output that must not exist after extraction
  const char* present;  // an output that must exist, whole
};

class DamagedRegressionTest : public ExtractTest {
 protected:
  int RunFresh(char command) {
    ResetErrorState();
    return Run(command);
  }
  void SaveCase(const DamageCase& c) {
    ArchiveWriter w = Start();
    for (const EntrySpec& e : c.entries) w.AddEntry(e);
    if (c.endBlock) w.AddEnd(EndSpec{});
    ASSERT_TRUE(w.WriteToFile(archive_));
  }
  static std::vector<DamageCase> Cases() {
    std::vector<DamageCase> cases;
    {
      // The header claims 1000 bytes more than the stored data gives; the
      // CRC is that of the bytes there are.
      EntrySpec longer = File("a.txt", kText);
      longer.unpackedSize += 1000;
      cases.push_back({"stored, size larger than the data",
                       {longer},
                       true,
                       3,
                       "CRC failed in a.txt",
                       "a.txt",
                       nullptr});
    }
    {
      EntrySpec longer = Packed("b.txt", kText + kText + kText);
      longer.unpackedSize += 4096;
      cases.push_back({"LZ, size larger than the data",
                       {longer},
                       true,
                       3,
                       "CRC failed in b.txt",
                       "b.txt",
                       nullptr});
    }
    {
      // Cut exactly after the last entry's data: no end block.
      cases.push_back({"cut at a block boundary",
                       {File("c.txt", kText), File("d.txt", "short")},
                       false,
                       1,
                       "Unexpected end of archive",
                       nullptr,
                       "c.txt"});
    }
    {
      cases.push_back({"main header only, no end block",
                       {},
                       false,
                       1,
                       "Unexpected end of archive",
                       nullptr,
                       nullptr});
    }
    {
      EntrySpec bad = File("e.txt", kText);
      bad.dataCrc ^= 1;
      cases.push_back({"CRC mismatch", {bad}, true, 3, "CRC failed in e.txt", "e.txt", nullptr});
    }
    {
      cases.push_back(
          {"sound archive", {File("f.txt", kText)}, true, 0, nullptr, nullptr, "f.txt"});
    }
    return cases;
  }

  bool HasErrorLine(const char* text) const {
    for (const auto& l : ui.lines)
      if (l.bold && l.text == text) return true;
    return false;
  }
};

TEST_F(DamagedRegressionTest, ExtractionAndTestAgreeOnEveryCase) {
  for (const DamageCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    SaveCase(c);
    ui.lines.clear();
    EXPECT_EQ(RunFresh('T'), c.code);
    EXPECT_TRUE(c.line == nullptr || HasErrorLine(c.line));
    ui.lines.clear();
    EXPECT_EQ(RunFresh('X'), c.code);
    EXPECT_TRUE(c.line == nullptr || HasErrorLine(c.line));
    EXPECT_TRUE(c.missing == nullptr || !fs::exists(c.missing));
    EXPECT_TRUE(c.present == nullptr || Read(c.present) == kText);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
  }
}

TEST_F(DamagedRegressionTest, AnOutputNeverEndsLongerThanItsData) {
  // A size too large to reserve (above the plausibility limits) must leave
  // nothing either; one within them is reserved and then cut back.
  for (uint64_t extra : {uint64_t{10}, uint64_t{1} << 20}) {
    SCOPED_TRACE(extra);
    EntrySpec longer = File("g.bin", kText);
    longer.unpackedSize += extra;
    SaveEntries({longer});
    EXPECT_EQ(RunFresh('X'), 3);
    EXPECT_FALSE(fs::exists("g.bin"));
  }
}

}  // namespace
}  // namespace zeq::test
