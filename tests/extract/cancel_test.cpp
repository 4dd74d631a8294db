// Cancel while a real job is writing an entry: the process ends with 255 as
// soon as the stop check sees the request, the unfinished output is removed,
// the entries before it stay (their folder with its own time) and none after
// it is started.
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

#include "extract/extract_fixture.h"
#include "pack/sample_data.h"
#include "zeqpack/lib/lz/lz_encoder.h"

namespace zeq::test {
namespace {

// Presses Cancel once the output `watched` holds the bytes of `content` up
// to kGrown (its size is set in advance, so its contents tell how far the
// writing got): progress is reported after every read of the archive, and
// the pump between reads is where a real dialog sees the click. The stop
// check stays quiet for its first 100 ms, so the user takes a little longer.
class CancellingFrontend : public RecordingFrontend {
 public:
  static constexpr size_t kGrown = 256 << 10;

  CancellingFrontend(std::string watched, const std::string& content)
      : watched_(std::move(watched)), content_(content) {}
  void ShowProgress(int64_t total, int64_t position) override {
    RecordingFrontend::ShowProgress(total, position);
    if (Dialog().stopRequest != 0 || !Holds(kGrown - 4096)) return;
    cancelledInside = !Holds(content_.size() - 4096);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Dialog().stopRequest = 1;
  }
  bool cancelledInside = false;

 private:
  // Whether the 4 KiB at `offset` are written.
  bool Holds(size_t offset) const {
    std::ifstream in(watched_, std::ios::binary);
    std::string got(4096, '\0');
    in.seekg(static_cast<std::streamoff>(offset));
    return in.read(got.data(), 4096) && got == content_.substr(offset, 4096);
  }
  std::string watched_;
  const std::string& content_;
};

class CancelTest : public ExtractTest, public ::testing::WithParamInterface<int> {};

TEST_P(CancelTest, RemovesTheUnfinishedOutput) {
  const int level = GetParam();  // 0: stored
  // Past the LZ window, so that the decoder writes before it has read all.
  const std::string big = TextLike(1 << 20, 31) + RandomBytes(4 << 20, 32);
  std::vector<EntrySpec> entries = {File("before.txt", "done"), Folder("dir")};
  if (level == 0) {
    entries.push_back(File("dir\\big.bin", big));
  } else {
    EntrySpec e = File("dir\\big.bin", "");
    e.unpackedSize = big.size();
    e.dataCrc = Crc32Of(big.data(), big.size());
    e.method = static_cast<uint8_t>(kMethodStored + level);
    LzEncoder(level).Encode(reinterpret_cast<const uint8_t*>(big.data()), big.size(), false,
                            e.data);
    entries.push_back(e);
  }
  entries.push_back(File("after.txt", "never"));
  SaveEntries(entries);

  CancellingFrontend cancel("dir/big.bin", big);  // takes over from the fixture's
  EXPECT_EQ(Run(), 255);
  ASSERT_EQ(Dialog().stopRequest, 1) << "the output never grew: no Cancel was pressed";
  EXPECT_TRUE(cancel.cancelledInside) << "the output was complete before Cancel";
  EXPECT_FALSE(fs::exists("dir/big.bin")) << "the unfinished output was left behind";
  EXPECT_EQ(Read("before.txt"), "done");
#ifndef _WIN32
  // Writing and removing the output moved the folder's time; the end set it
  // back to the archive's (2005).
  struct stat st;
  ASSERT_EQ(stat("dir", &st), 0);
  struct tm local;
  localtime_r(&st.st_mtim.tv_sec, &local);
  EXPECT_EQ(local.tm_year + 1900, 2005);
#endif
  EXPECT_FALSE(fs::exists("after.txt"));
  EXPECT_TRUE(cancel.ErrorLines().empty());
  EXPECT_EQ(cancel.endOfWorkSteps, 1);
}

INSTANTIATE_TEST_SUITE_P(StoredAndLz, CancelTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Stored" : "Lz"; });

}  // namespace
}  // namespace zeq::test
