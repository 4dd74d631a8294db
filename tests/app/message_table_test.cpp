// The localized message table: keys, the block's text form, the search for
// the block in a program file, translations, dialog scaling and the
// rotating buffers of LoadMessage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/message_table.h"
#include "base/messages.h"

namespace zeq {
namespace {

std::string Key(char kind, const char* context, const char* english) {
  char key[9];
  FormatMessageKey(MessageKey(kind, context, english), key);
  return key;
}

TEST(MessageKey, WorkedExamples) {
  struct Case {
    char kind;
    const char* context;
    const char* text;
    const char* key;
  } cases[] = {
      {'s', nullptr, "Error", "664abaa4"}, {'$', "STARTDLG", "Install", "077e53df"},
      {'$', "STARTDLG", "", "3478d231"},   {'$', "LTR", "LTR", "50a17ae8"},
      {'s', nullptr, "", "1b0ecf0b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Key(c.kind, c.context, c.text), c.key) << c.context << " " << c.text;
  }
  // Leading zeros are written: CRC-32 of "s" "Not enough memory".
  EXPECT_EQ(Key('s', nullptr, "Not enough memory"), "009537bf");
}

std::string Translate(const MessageTable& table, const char* english, const char* context = nullptr,
                      char kind = kStringKind, size_t capacity = 1024) {
  std::string out(capacity, '\0');
  TranslateText(table, out.data(), capacity, english, context, kind);
  return out.c_str();
}

MessageTable Block(const std::string& bytes) {
  MessageTable table;
  SetMessageBlock(table, bytes.data(), bytes.size());
  return table;
}

TEST(MessageBlock, EscapesAndLineEnds) {
  // "Error" ends with CR LF, "Close" with CR alone, "bytes" with LF, and
  // "Cancel" (of STARTDLG) is the last entry, without a line end.
  const std::string block =
      "***messages***\r\n"
      "; a comment line is not an entry\n"
      "\n"
      "664abaa4=\"Feh\\\"ler\\\\\" and text after the quote\r\n" +
      Key('s', nullptr, "Close") + "=\"Zeile\\nzwei\\r\\tdrei\\q\"\r" + Key('s', nullptr, "bytes") +
      "=\"Bytes\"\n" + Key('$', "STARTDLG", "Cancel") + "=\"Abbrechen\"";
  MessageTable table = Block(block);
  EXPECT_EQ(Translate(table, "Error"), "Feh\"ler\\");
  EXPECT_EQ(Translate(table, "Close"), "Zeile\nzwei\r\tdrei\\q");
  EXPECT_EQ(Translate(table, "bytes"), "Bytes");
  EXPECT_EQ(Translate(table, "Cancel", "STARTDLG", kDialogKind), "Abbrechen");
  // Another context, another kind, or no entry: the English text.
  EXPECT_EQ(Translate(table, "Cancel", "LICENSEDLG", kDialogKind), "Cancel");
  EXPECT_EQ(Translate(table, "Error", nullptr, kDialogKind), "Error");
  EXPECT_EQ(Translate(table, "Install", "STARTDLG", kDialogKind), "Install");
}

TEST(MessageBlock, OnlyWholeLinesAreEntries) {
  MessageTable table = Block(
      "***messages***\n"
      "# 664abaa4=\"inside a comment\"\n"
      "664ABAA4=\"upper case\"\n"
      "664abaa4 =\"blank\"\n"
      "664abaa4=no quote\n");
  EXPECT_EQ(Translate(table, "Error"), "Error");
  EXPECT_EQ(FindMessageEntry(table, "664abaa4"), nullptr);
}

TEST(MessageBlock, EntryWithoutClosingQuoteKeepsNoLineEnd) {
  MessageTable table = Block("***messages***\n664abaa4=\"Fehler\n");
  EXPECT_EQ(Translate(table, "Error"), "Fehler");
}

TEST(MessageBlock, TranslationIsCutToTheOutput) {
  MessageTable table = Block("***messages***\n664abaa4=\"Fehlermeldung\"\n");
  EXPECT_EQ(Translate(table, "Error", nullptr, kStringKind, 6), "Fehle");
  // In place: the output is the English text's own buffer.
  char buffer[32] = "Error";
  TranslateText(table, buffer, sizeof buffer, buffer, nullptr, kStringKind);
  EXPECT_STREQ(buffer, "Fehlermeldung");
  // The last entry without a line end gives at most 255 characters.
  MessageTable last = Block("***messages***\n664abaa4=\"" + std::string(400, 'x') + "\"");
  EXPECT_EQ(Translate(last, "Error").size(), 255u);
}

TEST(MessageBlock, NoBlockGivesEnglish) {
  MessageTable none;
  EXPECT_EQ(Translate(none, "Error"), "Error");
  EXPECT_EQ(Translate(none, "Error", nullptr, kStringKind, 3), "Er");
}

TEST(DialogScale, Parsing) {
  struct Case {
    const char* entry;  // null: no entry
    uint32_t width, height;
    bool changes;
  } cases[] = {
      {nullptr, 100, 100, false},
      {"150*100", 150, 100, true},
      {"100*100", 100, 100, false},
      {"120*110 ", 120, 110, true},
      {"120", 100, 100, false},
      {"90*x", 90, 0, true},
      {"1000*1000", 1000, 1000, true},
      // Above 1000 percent the entry is ignored (a fuzzer's find: the scaled
      // coordinates overflowed).
      {"1001*100", 100, 100, false},
      {"120*19663478", 100, 100, false},
  };
  for (const Case& c : cases) {
    std::string block = "***messages***\n";
    if (c.entry != nullptr) block += "3478d231=\"" + std::string(c.entry) + "\"\n";
    DialogScaling s = DialogScale(Block(block), "STARTDLG");
    EXPECT_EQ(s.width, c.width) << (c.entry ? c.entry : "none");
    EXPECT_EQ(s.height, c.height) << (c.entry ? c.entry : "none");
    EXPECT_EQ(s.changes, c.changes) << (c.entry ? c.entry : "none");
    // Other dialogs keep their size.
    EXPECT_FALSE(DialogScale(Block(block), "LICENSEDLG").changes);
  }
}

TEST(DialogScale, ChildRectangles) {
  // A child at screen (100, 200)-(149, 219) of a dialog whose window starts
  // at (90, 150); frame widths dx 9 and dy 30; 150 % wide, 100 % high.
  DialogScaling wide{150, 100, true};
  ScaledRect r = ScaleChildRect({100, 200, 149, 219}, {90, 150, 500, 400}, 9, 30, wide);
  EXPECT_EQ(r.x, 9);  // (100 - 90 - 4) * 150 / 100
  EXPECT_EQ(r.y, 20);
  EXPECT_EQ(r.cx, 75);  // 50 * 150 / 100
  EXPECT_EQ(r.cy, 20);
  // Negative offsets truncate toward zero: -4 * 133 / 100 is -5, not -6.
  DialogScaling odd{133, 100, true};
  r = ScaleChildRect({90, 150, 90, 150}, {90, 150, 500, 400}, 9, 0, odd);
  EXPECT_EQ(r.x, -5);
  EXPECT_EQ(r.cx, 1);
}

TEST(RightToLeft, FromBlockOrDialog) {
  MessageTable rtl = Block("***messages***\n50a17ae8=\"RTL\"\n");
  DetectRightToLeft(rtl, false);
  EXPECT_TRUE(rtl.rightToLeft);
  MessageTable lower = Block("***messages***\n50a17ae8=\"rtl\"\n");
  DetectRightToLeft(lower, false);
  EXPECT_FALSE(lower.rightToLeft);
  MessageTable none;
  DetectRightToLeft(none, false);
  EXPECT_FALSE(none.rightToLeft);
  DetectRightToLeft(none, true);
  EXPECT_TRUE(none.rightToLeft);
}

// Program files with a block and archive markers at chosen places.
class BlockSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ =
        (std::filesystem::temp_directory_path() /
         ("zeq-message-block-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
            .string();
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // `size` bytes of filler with `parts` written at their offsets.
  bool Load(size_t size, std::initializer_list<std::pair<size_t, std::string>> parts) {
    std::string bytes(size, 'x');
    for (const auto& [at, text] : parts) bytes.replace(at, text.size(), text);
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    table_ = MessageTable();
    return LoadMessageBlock(table_, path_.c_str());
  }

  std::string path_;
  MessageTable table_;
};

const std::string kBlock = "***messages***\n664abaa4=\"Fehler\"\n";
const std::string kArchiveMarker("Zeq!\x1a\x07\x00", 7);

TEST_F(BlockSearch, FoundAndLoaded) {
  ASSERT_TRUE(Load(4000, {{100, kBlock}, {1000, kArchiveMarker}}));
  EXPECT_EQ(Translate(table_, "Error"), "Fehler");
  // The filler after the last entry belongs to that line: up to its quote.
  EXPECT_EQ(table_.text.find("***messages***"), 0u);
}

TEST_F(BlockSearch, ArchiveMarkerEndsTheSearch) {
  EXPECT_FALSE(Load(4000, {{1000, kArchiveMarker}, {2000, kBlock}}));
  EXPECT_EQ(Translate(table_, "Error"), "Error");
  // Six bytes of it are enough.
  EXPECT_FALSE(Load(4000, {{1000, kArchiveMarker.substr(0, 6)}, {2000, kBlock}}));
  EXPECT_TRUE(Load(4000, {{1000, kArchiveMarker.substr(0, 5)}, {2000, kBlock}}));
}

TEST_F(BlockSearch, MarkersAcrossReadBoundaries) {
  // Reads of 8192 bytes overlap by 16: a marker over the first boundary.
  EXPECT_TRUE(Load(20000, {{8192 - 6, kBlock}}));
  EXPECT_EQ(Translate(table_, "Error"), "Fehler");
  EXPECT_FALSE(Load(20000, {{8192 - 3, kArchiveMarker}, {12000, kBlock}}));
}

TEST_F(BlockSearch, SearchWindow) {
  // 64 reads; the last offset looked at is 63 * 8176 + 8176.
  const size_t last = 523264;
  EXPECT_EQ(kMessageSearchWindow, 523280);
  EXPECT_TRUE(Load(600000, {{last, kBlock}}));
  EXPECT_FALSE(Load(600000, {{last + 1, kBlock}}));
  // A block in the last 15 bytes of a file is not looked at.
  EXPECT_FALSE(Load(1000, {{1000 - 15, kBlock.substr(0, 14)}}));
}

TEST_F(BlockSearch, BlockEndsAtZeroByteAndLimit) {
  std::string closeEntry = "\n";
  closeEntry += Key('s', nullptr, "Close");
  closeEntry += "=\"Schliessen\"\n";
  std::string cut = kBlock;
  cut += '\0';
  cut += closeEntry;
  EXPECT_TRUE(Load(200000, {{10, cut}}));
  EXPECT_EQ(Translate(table_, "Error"), "Fehler");
  EXPECT_EQ(Translate(table_, "Close"), "Close");
  // Only 65536 bytes are read: an entry beyond them is not there.
  EXPECT_TRUE(Load(200000, {{10, kBlock}, {10 + 65536, closeEntry}}));
  EXPECT_EQ(Translate(table_, "Close"), "Close");
  EXPECT_LE(table_.text.size(), 65536u);
}

TEST_F(BlockSearch, MissingFileLeavesTableEmpty) {
  MessageTable table;
  EXPECT_FALSE(LoadMessageBlock(table, (path_ + "-absent").c_str()));
  EXPECT_FALSE(table.loaded);
}

TEST(LoadMessage, RotatingBuffers) {
  const int32_t ids[10] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
  const char* texts[10];
  for (int i = 0; i < 10; ++i) texts[i] = LoadMessage(ids[i]);
  for (int i = 2; i < 10; ++i) EXPECT_STREQ(texts[i], DefaultMessage(ids[i]));
  // The ninth and tenth texts went into the first two buffers.
  EXPECT_EQ(texts[0], texts[8]);
  EXPECT_EQ(texts[1], texts[9]);
  EXPECT_STREQ(texts[0], DefaultMessage(108));
}

TEST(LoadMessage, TranslatedThroughTheTable) {
  Messages() = Block("***messages***\n664abaa4=\"Fehler\"\n1b0ecf0b=\"(kein Text)\"\n");
  UseMessageTable();
  EXPECT_STREQ(LoadMessage(kMsgError), "Fehler");
  EXPECT_STREQ(LoadMessage(kMsgClose), "Close");
  // The key of "s" alone gives every id without a text one.
  EXPECT_STREQ(LoadMessage(122), "(kein Text)");
  SetMessageTranslator(nullptr);
  Messages() = MessageTable();
  EXPECT_STREQ(LoadMessage(kMsgError), "Error");
}

TEST(LoadMessage, TranslationReadingOtherArgumentsIsNotUsed) {
  // "Installed %d files (%s bytes) into %s in %s s": the folder first would
  // read the number of files as a string.
  Messages() = Block("***messages***\n912bd300=\"In %s: %d Dateien, %s Bytes, %s s\"\n");
  UseMessageTable();
  EXPECT_STREQ(LoadMessage(kMsgRunSummary), DefaultMessage(kMsgRunSummary));
  Messages() = Block("***messages***\n912bd300=\"%d Dateien (%s Bytes) in %s, %s s\"\n");
  EXPECT_STREQ(LoadMessage(kMsgRunSummary), "%d Dateien (%s Bytes) in %s, %s s");
  SetMessageTranslator(nullptr);
  Messages() = MessageTable();
}

}  // namespace
}  // namespace zeq
