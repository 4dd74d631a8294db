// The parts of the post-extraction actions that decide names and splits
// without touching the disk.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/delete_by_mask.h"
#include "app/install_actions.h"
#include "app/program_command.h"
#include "app/shortcuts.h"
#include "platform/argument_words.h"

namespace zeq {
namespace {

// One row per command: the text, whether '/' starts switches, the expected name, the expected
// writtenName (the name as it stands in the command, keeping an opening quote but not the closing
// one), whether any parameters follow, and their text.
struct SplitCase {
  const char* command;
  bool slashStartsSwitches;
  const char* name;
  const char* writtenName;
  bool hasParameters;
  const char* parameters;
};

// The name ends at its first blank, a closing quote, or a '/' when slashes start switches, and
// only that one character is used up. So "setup.exe  /S" keeps " /S" with its second blank, and a
// quoted name leaves " /S" because the quote was the ender. hasParameters is false only when the
// name runs to the end; an unclosed quote does that too.
TEST(ProgramCommand, NameAndParametersForEveryForm) {
  const SplitCase cases[] = {
      // A quoted name: the closing quote is the blank that ends it.
      {"\"C:\\Program Files\\Tool\\setup.exe\" /S", true, "C:\\Program Files\\Tool\\setup.exe",
       "\"C:\\Program Files\\Tool\\setup.exe", true, " /S"},
      {"\"C:\\Program Files\\setup.exe\"", true, "C:\\Program Files\\setup.exe",
       "\"C:\\Program Files\\setup.exe", true, ""},
      {"\"no partner at all", true, "no partner at all", "\"no partner at all", false, ""},
      {"setup.exe /S", true, "setup.exe", "setup.exe", true, "/S"},
      {"setup.exe  /S", true, "setup.exe", "setup.exe", true, " /S"},
      {"setup.exe/S", true, "setup.exe", "setup.exe", true, "/S"},
      {"setup.exe", true, "setup.exe", "setup.exe", false, ""},
      {"", true, "", "", false, ""},
      // A quote inside the name also ends it at its partner.
      {"a\"b c\"d", true, "a\"b c", "a\"b c", true, "d"},
      // Off Windows '/' separates folders.
      {"bin/setup.sh -x", false, "bin/setup.sh", "bin/setup.sh", true, "-x"},
      {"/opt/tool/run", false, "/opt/tool/run", "/opt/tool/run", false, ""},
      {"bin/setup.sh", true, "bin", "bin", true, "/setup.sh"},
  };
  // Each expectation streams the command so that a failure names its row.
  for (const SplitCase& c : cases) {
    ProgramCommand p = SplitProgramCommand(c.command, c.slashStartsSwitches);
    EXPECT_EQ(p.name, c.name) << c.command;
    EXPECT_EQ(p.writtenName, c.writtenName) << c.command;
    EXPECT_EQ(p.hasParameters, c.hasParameters) << c.command;
    EXPECT_EQ(p.parameters, c.parameters) << c.command;
  }
}

// AppendSwitchTail adds a blank before a tail that lacks one ("setup.exe" plus "/x" gives
// "setup.exe /x") and leaves the text alone for an empty tail. The split then shows where the tail
// lands: behind a quoted name it keeps its leading blank, " /x /y".
TEST(ProgramCommand, SwitchTailReachesTheParameters) {
  const struct {
    const char* command;
    const char* tail;
    const char* joined;
    const char* parameters;
  } cases[] = {
      {"setup.exe /S", " /x", "setup.exe /S /x", "/S /x"},
      {"setup.exe", " /x", "setup.exe /x", "/x"},
      {"setup.exe", "/x", "setup.exe /x", "/x"},  // a blank is put in front
      {"\"my setup.exe\"", " /x /y", "\"my setup.exe\" /x /y", " /x /y"},
      {"setup.exe /S", "", "setup.exe /S", "/S"},
  };
  for (const auto& c : cases) {
    std::string text = c.command;
    AppendSwitchTail(text, c.tail);
    EXPECT_EQ(text, c.joined);
    EXPECT_EQ(SplitProgramCommand(text, true).parameters, c.parameters) << c.joined;
  }
}

// Blanks and tabs separate words. Quotes group and are dropped; \" gives a quote, and a doubled
// quote inside quotes gives one ("a""b" is a"b). A bare pair "" is one empty word, and quotes
// inside a word join it (x"y z"w is "xy zw"). Empty text and null give no words.
TEST(ArgumentWords, BlanksQuotesAndEscapes) {
  using V = std::vector<std::string>;
  const struct {
    const char* text;
    V words;
  } cases[] = {
      {"/S /x", {"/S", "/x"}},
      {"  a \t b  ", {"a", "b"}},
      {"\"two words\" c", {"two words", "c"}},
      {"say\\\"hi\\\"", {"say\"hi\""}},
      {"\"a\"\"b\"", {"a\"b"}},
      {"\"\"", {""}},
      {"x\"y z\"w", {"xy zw"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(os::SplitArgumentWords(c.text), c.words) << c.text;
  EXPECT_TRUE(os::SplitArgumentWords(nullptr).empty());
}

// Each ':', '\\' and '/' becomes '%', one for one, so "C:\\Tools" is "C%%Tools". The output is cut
// to the buffer: 5 bytes hold "C%%T" and the terminator.
TEST(SavedDestination, ValueNameReplacesColonsAndSlashes) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\Program Files\\Tools", "C%%Program Files%Tools"},
      {"C:\\Tools", "C%%Tools"},
      {"/opt/a:b", "%opt%a%b"},
      {"\\\\server\\share", "%%server%share"},
      {"", ""},
  };
  for (const auto& c : cases) {
    char out[1024];
    RegistryValueName(c.path, out, sizeof out);
    EXPECT_STREQ(out, c.name);
  }
  char small[5];
  RegistryValueName("C:\\Tools", small, sizeof small);
  EXPECT_STREQ(small, "C%%T");
}

// Only the first letter counts, in either case, so "Programs" acts as "P". "D", an empty field, an
// unknown letter and null all give the same value.
TEST(Shortcut, LocationLetters) {
  const struct {
    const char* field;
    int csidl;
  } cases[] = {{"P", 2}, {"p", 2},  {"Programs", 2}, {"S", 11}, {"s", 11},    {"T", 7},
               {"t", 7}, {"D", 16}, {"", 16},        {"x", 16}, {nullptr, 16}};
  for (const auto& c : cases) {
    EXPECT_EQ(ShortcutFolderFor(c.field), c.csidl) << (c.field ? c.field : "(null)");
  }
}

// FakeExists carries no state of its own and answers from this set. Each test points it at a set
// that lives through the call.
std::set<std::string>* gExisting;
bool FakeExists(const std::string& name) {
  return gExisting->count(name) != 0;
}

// The target is the longest prefix of the field that exists, so {"my", "my tool"} picks "my tool"
// for "my tool --go". Blanks right after the target are dropped, but blanks inside the arguments
// stay ("-x  y"). With no existing prefix the whole field is the target. A quoted name is the
// target whether or not it exists, and its arguments keep the leading blank.
TEST(Shortcut, TargetAndArgumentsByTheLongestExistingPrefix) {
  const struct {
    std::set<std::string> existing;
    const char* field;
    const char* target;
    const char* arguments;
  } cases[] = {
      {{"tool.exe"}, "tool.exe -x", "tool.exe", "-x"},
      {{"tool.exe"}, "tool.exe    -x  y", "tool.exe", "-x  y"},
      {{"tool.exe"}, "tool.exe/S", "tool.exe", "/S"},
      {{"bin", "bin/tool"}, "bin/tool -x", "bin/tool", "-x"},
      {{"my", "my tool"}, "my tool --go", "my tool", "--go"},
      {{"a b"}, "a b", "a b", ""},  // the whole field exists
      {{}, "nothing here -x", "nothing here -x", ""},
      {{}, "\"C:\\x y\\t.exe\" -x", "C:\\x y\\t.exe", " -x"},
      {{}, "\"C:\\x y\\t.exe", "C:\\x y\\t.exe", ""},
      {{"tool.exe"}, "\"tool.exe\"", "tool.exe", ""},
  };
  for (const auto& c : cases) {
    // gExisting points at a non-const set, so each const row's set is copied into a local first.
    std::set<std::string> existing = c.existing;
    gExisting = &existing;
    ShortcutTarget t = FindShortcutTarget(c.field, FakeExists);
    EXPECT_EQ(t.target, c.target) << c.field;
    EXPECT_EQ(t.arguments, c.arguments) << c.field;
  }
}

// Folders up to the last '\\' or '/' are dropped. The extension is added unless the name already
// ends in it, in any case ("Tool.LNK"). An ending ".lnk" is replaced for "desktop", while other
// dots stay ("tool.exe.lnk").
TEST(Shortcut, FileNames) {
  const struct {
    const char* name;
    const char* extension;
    const char* file;
  } cases[] = {
      {"Tool", "lnk", "Tool.lnk"},
      {"Tool.LNK", "lnk", "Tool.LNK"},
      {"tool.exe", "lnk", "tool.exe.lnk"},
      {"tool.exe -x", "lnk", "tool.exe -x.lnk"},
      {"bin\\tool.exe", "lnk", "tool.exe.lnk"},
      {"bin/tool", "desktop", "tool.desktop"},
      {"Tool.lnk", "desktop", "Tool.desktop"},
      {"Tool.desktop", "desktop", "Tool.desktop"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortcutFileName(c.name, c.extension), c.file) << c.name;
}

// A drive with or without its backslash, "/" and a bare share with or without a trailing backslash
// are roots. One more part below them is not.
TEST(DeleteByMask, RootFolders) {
  const struct {
    const char* folder;
    bool root;
  } cases[] = {
      {"C:\\", true},
      {"C:", true},
      {"/", true},
      {"C:\\x", false},
      {"\\\\srv\\share", true},
      {"\\\\srv\\share\\", true},
      {"\\\\srv\\share\\d", false},
      {"/home/user", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsRootFolder(c.folder), c.root) << c.folder;
}

// ".." rejects a value only as a whole part ("a..b" passes). A leading separator and any drive
// prefix, even "C:x" without a backslash, also reject it.
TEST(DeleteByMask, ValuesStayInsideTheDestination) {
  const struct {
    const char* value;
    bool inside;
  } cases[] = {
      {"*.bak", true},   {"old", true},          {"sub\\*.tmp", true}, {"a..b", true},
      {"..\\*", false},  {"sub/../../x", false}, {"..", false},        {"\\Windows\\x", false},
      {"/etc/x", false}, {"C:\\x", false},       {"C:x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(StaysInsideFolder(c.value), c.inside) << c.value;
}

// ".N.tmp" is added with the first N whose name is free: 0 and 1 are taken, so 2 is chosen and the
// taken 3 never matters.
TEST(DeleteByMask, MoveAsideTakesTheFirstFreeNumber) {
  std::set<std::string> existing = {"f.bak.0.tmp", "f.bak.1.tmp", "f.bak.3.tmp"};
  gExisting = &existing;
  EXPECT_EQ(MoveAsideName("f.bak", FakeExists), "f.bak.2.tmp");
  // Clearing empties the same set that gExisting still points at, so the next call sees nothing
  // taken and starts at 0, keeping the folder part of the name.
  existing.clear();
  EXPECT_EQ(MoveAsideName("C:\\d\\f", FakeExists), "C:\\d\\f.0.tmp");
}

}  // namespace
}  // namespace zeq
