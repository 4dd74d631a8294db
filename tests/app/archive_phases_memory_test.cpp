// The archive phases' own allocations (the reader of the script phase, the
// options and the job of the extraction phase) end the process with 8 and
// "Not enough memory" when they fail; nothing is extracted.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/archive_phases.h"
#include "app/sfx_settings.h"
#include "archive/archive_reader.h"
#include "crypto/crc32.h"
#include "extract/extract_job.h"
#include "extract/extract_options.h"
#include "support/failing_allocation.h"
#include "support/recording_frontend.h"
#include "zeqpack/lib/archive/archive_writer.h"

namespace zeq::test {
namespace {

namespace fs = std::filesystem;

class ArchivePhasesMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zeq-phases-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_ / "dest");
    saved_ = fs::current_path();
    fs::current_path(dir_ / "dest");
    ArchiveWriter w;
    w.AddMarker();
    w.AddMainHeader(MainHeaderSpec{});
    EntrySpec e;
    e.name = "a.txt";
    e.data = {'a', 'b', 'c'};
    e.unpackedSize = 3;
    e.dataCrc = Crc32Of(e.data.data(), 3);
    w.AddEntry(e);
    w.AddEnd(EndSpec{});
    ASSERT_TRUE(w.WriteToFile((dir_ / "setup.zeq").string()));
    ResetSettings();
    Settings().modulePath = (dir_ / "setup.zeq").string();
  }
  void TearDown() override {
    fs::current_path(saved_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    ResetSettings();
  }
  fs::path dir_, saved_;
};

TEST_F(ArchivePhasesMemory, EachAllocationEndsWithCodeEight) {
  if (!GlobalNewIsOurs()) GTEST_SKIP() << "operator new is the sanitizer runtime's";
  struct Case {
    const char* name;
    size_t size;
    void (*phase)();
  };
  const Case cases[] = {
      {"script reader", sizeof(ArchiveReader), &LoadScript},
      {"extraction options", sizeof(ExtractOptions), &RunExtraction},
      {"extraction job", sizeof(ExtractJob), &RunExtraction},
  };
  for (const Case& c : cases) {
    {
      // The phase succeeds, and its allocation of this size is the first.
      RecordingFrontend ui;
      FailingAllocation count(c.size, c.size, 0);
      c.phase();
      ASSERT_GE(count.Seen(), 1) << c.name;
      EXPECT_EQ(RecordedExitCode(), ExitCode::Ok) << c.name;
      fs::remove("a.txt");
    }
    RecordingFrontend ui;
    FailingAllocation fail(c.size, c.size, 1);
    EXPECT_EQ(EndStatusOf(c.phase), 8) << c.name;
    EXPECT_TRUE(fail.Failed()) << c.name;
    EXPECT_EQ(ui.ErrorLines(), std::vector<std::string>{"Not enough memory"}) << c.name;
    EXPECT_FALSE(fs::exists("a.txt")) << c.name;
  }
}

}  // namespace
}  // namespace zeq::test
