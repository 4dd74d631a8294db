// What is refused before an archive is written: an output that is an input
// or lies in an input folder, and -sfx modules that would not make a working
// installer. Files that hold an archive are told from those that do not.
#include <unistd.h>

#include <filesystem>

#include "archive/archive_reader.h"
#include "pack/builder_fixture.h"
#include "zeqpack/lib/archive/output_checks.h"

namespace zeq {
namespace {

namespace fs = std::filesystem;

using OutputChecksTest = test::BuilderTest;

TEST_F(OutputChecksTest, OutputThatWouldPackItself) {
  fs::current_path(root_);
  Write("d/f.txt", "f");
  Write("d/sub/g.txt", "g");
  Write("d2/h.txt", "h");
  fs::create_hard_link("d/f.txt", "hard.txt");
  fs::create_directory_symlink("d", "ln");
  struct Case {
    const char* output;
    std::vector<std::string> inputs;
    const char* holder;
  } cases[] = {
      {"d/x.zeq", {"d"}, "d"},
      {"d/x.zeq", {"d/"}, "d/"},
      {"d/x.zeq", {"d/."}, "d/."},
      {"d/sub/x.zeq", {"d2", "d"}, "d"},
      {"d/f.txt", {"d/f.txt"}, "d/f.txt"},
      {"hard.txt", {"d/f.txt"}, "d/f.txt"},  // another name of the same file
      {"ln/x.zeq", {"d"}, "d"},              // through a link to the folder
      {"d2/../d/x.zeq", {"d"}, "d"},
      {"x.zeq", {"."}, "."},
      {"d2/x.zeq", {"d"}, ""},  // a sibling whose name starts alike
      {"dx.zeq", {"d"}, ""},
      {"x.zeq", {"d/f.txt", "missing"}, ""},
      {"d/x.zeq", {"d/f.txt"}, ""},  // beside a file input, not in it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InputHolding(c.output, c.inputs), c.holder) << c.output << " from " << c.inputs[0];
  }
  EXPECT_EQ(InputHolding((root_ / "d" / "x.zeq").string(), {"d"}), "d");
}

TEST_F(OutputChecksTest, ArchivesAreToldFromOtherFiles) {
  std::string archive = Build({(root_ / "src").string()}, BuildOptions{});
  const std::string marker(reinterpret_cast<const char*>(kArchiveMarker), kMarkerSize);
  Write(root_ / "text", "just text\n");
  Write(root_ / "marker-only", "code " + marker + "\x01\x02\x03 more code");
  Write(root_ / "late", std::string(kMarkerSearchBuffer + 64, 'x') + Read(archive));
  Write(root_ / "behind-module", std::string(1000, 'm') + Read(archive));
  EXPECT_TRUE(IsZeqArchive(archive));
  EXPECT_TRUE(IsZeqArchive((root_ / "behind-module").string()));
  EXPECT_FALSE(IsZeqArchive((root_ / "text").string()));
  EXPECT_FALSE(IsZeqArchive((root_ / "marker-only").string()));
  EXPECT_FALSE(IsZeqArchive((root_ / "late").string()));  // beyond what an installer searches
  EXPECT_FALSE(IsZeqArchive((root_ / "missing").string()));
}

TEST_F(OutputChecksTest, ModulesThatWouldNotMakeAnInstaller) {
  // The signature as the modules carry it, written out here on purpose.
  const std::string signature = "ZeqSfxModule:8d1f4a27";
  std::string archive = Build({(root_ / "src").string()}, BuildOptions{});
  fs::path m = root_ / "m";
  Write(m / "ours",
        "\x7f"
        "ELF..." +
            signature + "...");
  Write(m / "text", "#!/bin/sh\necho not a module\n");
  Write(m / "near-miss", "ZeqSfxModule:8d1f4a2");
  Write(m / "installer",
        "\x7f"
        "ELF..." +
            signature + "..." + Read(archive));
  Write(m / "too-large", signature + std::string(kMarkerSearchRead, '\0'));
  Write(m / "largest", signature + std::string(kMarkerSearchRead - signature.size(), '\0'));
  struct Case {
    const char* name;
    ModuleCheck result;
  } cases[] = {
      {"ours", ModuleCheck::Ok},
      {"largest", ModuleCheck::Ok},
      {"text", ModuleCheck::NotOurs},
      {"near-miss", ModuleCheck::NotOurs},
      {"installer", ModuleCheck::HasArchive},
      {"too-large", ModuleCheck::TooLarge},
      {"missing", ModuleCheck::OpenFailed},
      {"", ModuleCheck::OpenFailed},  // the folder itself
  };
  for (const Case& c : cases) {
    std::string message;
    std::string path = (m / c.name).string();
    if (*c.name == '\0') path = m.string();
    EXPECT_EQ(CheckModule(path, message), c.result) << c.name << ": " << message;
    if (c.result != ModuleCheck::Ok) {
      EXPECT_NE(message.find(path), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace zeq
