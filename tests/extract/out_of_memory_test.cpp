// Allocation failure at each place the extraction allocates, through a real
// job over a real archive: the process ends with 8 and "Not enough memory",
// the entry being written is removed, the entries before it stay.
#include "archive/archive_reader.h"
#include "decode/bit_reader.h"
#include "decode/filter_program.h"
#include "decode/lz_decoder.h"
#include "extract/extract_fixture.h"
#include "pack/packed_entries.h"
#include "pack/sample_data.h"
#include "platform/memory_advice.h"
#include "support/failing_allocation.h"

namespace zeq::test {
namespace {

struct Site {
  const char* name;
  size_t low, high;  // the size of its allocation
  CodingOptions coding;
  // Whether the allocation comes before any entry (the job's own parts).
  bool beforeEntries;
  bool globalNew = false;  // made through operator new
};

void PrintTo(const Site& site, std::ostream* os) {
  *os << site.name;
}

CodingOptions Coding(MethodChoice method, FilterChoice filter = FilterChoice::Off,
                     FilterSpec forced = {}) {
  CodingOptions c;
  c.method = method;
  c.filter = filter;
  c.forced = forced;
  c.ppm = {6, 2};
  return c;
}

class OutOfMemoryTest : public ExtractTest, public ::testing::WithParamInterface<Site> {
 protected:
  // "first.txt" (stored) and then "second.bin", coded as the site needs.
  void SaveArchive() {
    const Site& site = GetParam();
    second_ = TextLike(200000, 5);
    std::vector<EntrySpec> entries = {File("first.txt", "kept")};
    std::vector<EntrySpec> packed = PackFiles({{"second.bin", second_}}, 3, false, site.coding);
    ASSERT_NE(packed[0].method, kMethodStored);
    entries.push_back(packed[0]);
    SaveEntries(entries);
  }
  std::string second_;
};

TEST_P(OutOfMemoryTest, EndsWithCodeEightAndItsMessage) {
  const Site& site = GetParam();
  if (site.globalNew && !GlobalNewIsOurs())
    GTEST_SKIP() << "operator new is the sanitizer runtime's";
  SaveArchive();
  // A full run first: it succeeds, and exactly one allocation of its size
  // is made, so the refused one below is the site's.
  {
    FailingAllocation count(site.low, site.high, 0);
    ASSERT_EQ(Run(), 0);
    ASSERT_EQ(count.Seen(), 1) << site.name;
    ASSERT_EQ(Read("second.bin"), second_);
  }
  fs::remove("first.txt");
  fs::remove("second.bin");
  ui.lines.clear();
  ResetPollStamp();

  FailingAllocation fail(site.low, site.high, 1);
  EXPECT_EQ(Run(), 8) << site.name;
  EXPECT_TRUE(fail.Failed());
  ASSERT_FALSE(ui.ErrorLines().empty());
  EXPECT_EQ(ui.ErrorLines().back(), "Not enough memory");
  EXPECT_EQ(ui.endOfWorkSteps, 1);
  EXPECT_FALSE(fs::exists("second.bin")) << "the unfinished output was left behind";
  if (site.beforeEntries) {
    EXPECT_FALSE(fs::exists("first.txt"));
  } else {
    EXPECT_EQ(Read("first.txt"), "kept");
  }
}

const size_t kBitReaderBytes = BitReader::kBufferSize + BitReader::kSpareBytes;
const size_t kFilterBytes = kFilterMemorySize + kFilterMemorySpare;
FilterSpec Delta() {
  FilterSpec f;
  f.kind = KindDelta;
  f.channels = 2;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Sites, OutOfMemoryTest,
    ::testing::Values(
        Site{"Job", sizeof(ExtractJob), sizeof(ExtractJob), Coding(MethodChoice::Lz), true, true},
        // The window is allocated with room to start on a large page.
        Site{"LzWindow", kWindowSize, kWindowSize + LargePageAlignment() + 4096,
             Coding(MethodChoice::Lz), true},
        Site{"BitReader", kBitReaderBytes, kBitReaderBytes, Coding(MethodChoice::Lz), true},
        Site{"ArchiveReader", sizeof(ArchiveReader), sizeof(ArchiveReader),
             Coding(MethodChoice::Lz), true, true},
        Site{"PpmArena", 2u << 20, (2u << 20) + 4096, Coding(MethodChoice::Ppm), false},
        Site{"FilterMachine", kFilterBytes, kFilterBytes,
             Coding(MethodChoice::Lz, FilterChoice::Forced, Delta()), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zeq::test
