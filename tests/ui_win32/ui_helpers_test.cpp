// The dialogs' helpers in real windows (under Wine in the test command).
#include <windows.h>
// After windows.h, which it needs.
#include <richedit.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/win32/log_batch.h"
#include "ui/win32/pump_pace.h"
#include "ui/win32/rich_log.h"
#include "ui/win32/ui_services.h"

namespace zeq::win {
namespace {

std::string Separator() {
  char sep[8] = {};
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, sep, sizeof sep);
  return std::string(1, sep[0]);
}

TEST(GroupedNumber, ThousandsTakeTheLocaleSeparator) {
  const std::string s = Separator();
  ASSERT_FALSE(s.empty());
  struct Case {
    int32_t number;
    std::string want;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1" + s + "000"},
      {65536, "65" + s + "536"},
      {1234567, "1" + s + "234" + s + "567"},
      {2147483647, "2" + s + "147" + s + "483" + s + "647"},
  };
  for (const Case& c : cases) {
    char out[20];
    FormatGroupedNumber(c.number, out);
    EXPECT_EQ(out, c.want) << c.number;
  }
}

// A plain window standing in for the start dialog, with an edit control
// where the template has its text control.
class RichLogTest : public ::testing::Test {
 protected:
  static constexpr int kLogId = 1001;

  void SetUp() override {
    LoadUiModules();
    instance_ = GetModuleHandleA(nullptr);
    dialog_ = CreateWindowExA(0, "STATIC", "dialog", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                              nullptr, instance_, nullptr);
    ASSERT_NE(dialog_, nullptr);
    // The dialog template's font is not bold; the system font the window
    // would otherwise hand on to the log is.
    SendMessageA(dialog_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    HWND edit =
        CreateWindowExA(0, "EDIT", "", WS_CHILD | ES_MULTILINE, 10, 10, 300, 200, dialog_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLogId)), instance_, nullptr);
    ASSERT_NE(edit, nullptr);
  }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    FreeUiModules();
  }

  HWND Log() const { return GetDlgItem(dialog_, kLogId); }

  static std::string Text(HWND control) {
    char buf[1024] = {};
    GetWindowTextA(control, buf, sizeof buf);
    return buf;
  }

  // The position of the first `text` in the control, -1 when absent.
  static LONG Find(HWND control, const char* text) {
    FINDTEXTA find = {{0, -1}, text};
    return static_cast<LONG>(
        SendMessageA(control, EM_FINDTEXT, FR_DOWN, reinterpret_cast<LPARAM>(&find)));
  }

  // The effects and colour of the characters [from, to).
  static CHARFORMATA FormatOf(HWND control, LONG from, LONG to) {
    SendMessageA(control, EM_SETSEL, from, to);
    CHARFORMATA f = {};
    f.cbSize = sizeof f;
    SendMessageA(control, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
    return f;
  }

  HINSTANCE instance_ = nullptr;
  HWND dialog_ = nullptr;
};

TEST_F(RichLogTest, ReplacesTheEditControlUnderTheSameId) {
  HWND old = Log();
  ReplaceWithRichEdit(dialog_, kLogId, instance_);
  HWND rich = Log();
  ASSERT_NE(rich, nullptr);
  EXPECT_NE(rich, old);
  EXPECT_FALSE(IsWindow(old));
  char cls[64] = {};
  GetClassNameA(rich, cls, sizeof cls);
  // The class name's case differs between the systems' rich edit libraries.
  EXPECT_EQ(lstrcmpiA(cls, "RichEdit"), 0) << cls;
  EXPECT_NE(GetWindowLongA(rich, GWL_STYLE) & ES_READONLY, 0);
}

TEST_F(RichLogTest, LinesAppendAtTheEndWithErrorsBoldAndRed) {
  ReplaceWithRichEdit(dialog_, kLogId, instance_);
  HWND log = Log();
  AppendRichLine(log, false, "Extracting readme.txt");
  AppendRichLine(log, true, "CRC failed in data.bin");
  AppendRichLine(log, false, "Extracting setup.ini");
  // Rich edit controls keep a bare CR per line break.
  std::string text = Text(log);
  for (std::string::size_type at; (at = text.find("\r\n")) != std::string::npos;) {
    text.replace(at, 2, "\r");
  }
  EXPECT_EQ(text, "Extracting readme.txt\rCRC failed in data.bin\rExtracting setup.ini\r");

  // Line breaks count one or two characters depending on the control's
  // version: the lines are looked up in the control's own positions.
  const LONG errorAt = Find(log, "CRC failed");
  const LONG nextAt = Find(log, "Extracting setup");
  ASSERT_GT(errorAt, 0);
  ASSERT_GT(nextAt, errorAt);
  CHARFORMATA plain = FormatOf(log, 0, 10);
  EXPECT_EQ(plain.dwEffects & CFE_BOLD, 0u);
  CHARFORMATA error = FormatOf(log, errorAt, errorAt + 10);
  EXPECT_NE(error.dwEffects & CFE_BOLD, 0u);
  EXPECT_EQ(error.dwEffects & CFE_AUTOCOLOR, 0u);
  EXPECT_NE(error.dwMask & CFM_COLOR, 0u);
  EXPECT_EQ(error.crTextColor, 0x0000A0u);
  CHARFORMATA after = FormatOf(log, nextAt, nextAt + 10);
  EXPECT_EQ(after.dwEffects & CFE_BOLD, 0u) << "the line after an error stayed bold";
  EXPECT_NE(after.dwEffects & CFE_AUTOCOLOR, 0u) << "the line after an error stayed red";

  EmptyTextControl(log);
  EXPECT_EQ(Text(log), "");
  AppendRichLine(nullptr, true, "no control: nothing happens");
}

// Lines put in together come out as they do one by one: same text, same
// styles, same order; nothing shows before the flush.
TEST_F(RichLogTest, BatchedLinesMatchLinesAppendedOneByOne) {
  const struct {
    bool bold;
    const char* text;
  } lines[] = {{false, "Extracting a.txt"},   {false, "Extracting b.txt"},
               {true, "CRC failed in b.txt"}, {true, "Cannot create c.txt"},
               {false, "Extracting d.txt"},   {false, "Extracting e.txt"}};
  ReplaceWithRichEdit(dialog_, kLogId, instance_);
  HWND log = Log();
  LogBatch batch;
  for (const auto& l : lines) batch.Add(l.bold, l.text);
  EXPECT_EQ(Text(log), "");
  EXPECT_TRUE(batch.Pending());
  batch.Flush(log, 0);
  EXPECT_FALSE(batch.Pending());
  const std::string batched = Text(log);

  EmptyTextControl(log);
  for (const auto& l : lines) AppendRichLine(log, l.bold, l.text);
  EXPECT_EQ(batched, Text(log));
  // The styles, compared character by character over both forms.
  std::vector<std::pair<DWORD, COLORREF>> single;
  const LONG length = static_cast<LONG>(Text(log).size());
  for (LONG at = 0; at < length; ++at) {
    CHARFORMATA f = FormatOf(log, at, at + 1);
    single.push_back({f.dwEffects & (CFE_BOLD | CFE_AUTOCOLOR), f.crTextColor});
  }
  EmptyTextControl(log);
  for (const auto& l : lines) batch.Add(l.bold, l.text);
  batch.Flush(log, 0);
  for (LONG at = 0; at < length; ++at) {
    CHARFORMATA f = FormatOf(log, at, at + 1);
    EXPECT_EQ(f.dwEffects & (CFE_BOLD | CFE_AUTOCOLOR), single[at].first) << at;
    EXPECT_EQ(f.crTextColor, single[at].second) << at;
  }
  const LONG errorAt = Find(log, "Cannot create");
  ASSERT_GT(errorAt, 0);
  EXPECT_NE(FormatOf(log, errorAt, errorAt + 5).dwEffects & CFE_BOLD, 0u);
}

TEST(LogBatch, FlushesAfterTheIntervalAndShowsEachPositionOnce) {
  LogBatch batch;
  EXPECT_FALSE(batch.Due(1000));  // nothing pending
  batch.Flush(nullptr, 1000);
  batch.Add(false, "line");
  EXPECT_FALSE(batch.Due(1000 + LogBatch::kInterval - 1));
  EXPECT_TRUE(batch.Due(1000 + LogBatch::kInterval));
  // The tick count wraps.
  batch.Flush(nullptr, 0xFFFFFFF0u);
  EXPECT_FALSE(batch.Pending());
  batch.Add(false, "line");
  EXPECT_TRUE(batch.Due(0xFFFFFFF0u + LogBatch::kInterval));
  EXPECT_FALSE(batch.Due(0xFFFFFFF0u + 1));

  // A slow flush stretches the wait before the next one; a quick one
  // brings the interval back.
  batch.Flush(nullptr, 5000);
  batch.Flushed(5000 + 80);
  batch.Add(false, "line");
  EXPECT_FALSE(batch.Due(5000 + 4 * 80 - 1));
  EXPECT_TRUE(batch.Due(5000 + 4 * 80));
  batch.Flush(nullptr, 6000);
  batch.Flushed(6000 + 10);
  batch.Add(false, "line");
  EXPECT_FALSE(batch.Due(6000 + LogBatch::kInterval - 1));
  EXPECT_TRUE(batch.Due(6000 + LogBatch::kInterval));
  // A tick count that went back is no measure of the flush.
  batch.Flushed(5999);
  EXPECT_TRUE(batch.Due(6000 + LogBatch::kInterval));

  // While files are extracted the wait is longer; a slower flush still
  // stretches it further.
  batch.Flush(nullptr, 7000);
  batch.Flushed(7000 + 10);
  batch.Add(false, "line");
  EXPECT_EQ(batch.Wait(false), 100u);
  EXPECT_EQ(batch.Wait(true), 250u);
  EXPECT_TRUE(batch.Due(7100, false));
  EXPECT_FALSE(batch.Due(7249, true));
  EXPECT_TRUE(batch.Due(7250, true));
  batch.Flush(nullptr, 8000);
  batch.Flushed(8000 + 70);
  EXPECT_EQ(batch.Wait(false), 280u);
  EXPECT_EQ(batch.Wait(true), 280u);
}

// The progress bar moves with the batches, to each new position once; a
// position alone is worth a flush.
TEST(LogBatch, ShowsEachProgressPositionOnceAtTheFlush) {
  LogBatch batch;
  uint32_t percent = 7;
  EXPECT_FALSE(batch.TakeProgress(percent));  // nothing set yet
  EXPECT_EQ(percent, 7u);
  batch.Flush(nullptr, 1000);
  batch.SetProgress(0);
  EXPECT_TRUE(batch.Pending());
  EXPECT_FALSE(batch.Due(1099));
  EXPECT_TRUE(batch.Due(1100));
  EXPECT_TRUE(batch.TakeProgress(percent));
  EXPECT_EQ(percent, 0u);
  EXPECT_FALSE(batch.Pending());
  EXPECT_FALSE(batch.TakeProgress(percent));
  // Positions passed between two flushes are not shown; only the last.
  batch.SetProgress(1);
  batch.SetProgress(2);
  batch.SetProgress(3);
  EXPECT_TRUE(batch.TakeProgress(percent));
  EXPECT_EQ(percent, 3u);
  // Back to the shown position before the flush: nothing new to show.
  batch.SetProgress(4);
  batch.SetProgress(3);
  EXPECT_FALSE(batch.Pending());
  EXPECT_FALSE(batch.TakeProgress(percent));
  // Dropping the lines keeps the position.
  batch.SetProgress(50);
  batch.Drop();
  EXPECT_TRUE(batch.TakeProgress(percent));
  EXPECT_EQ(percent, 50u);
}

TEST(PumpPace, TheQueueIsLookedAtOncePerInterval) {
  PumpPace pace;
  EXPECT_TRUE(pace.Due(0));  // the first ask always looks
  EXPECT_FALSE(pace.Due(PumpPace::kInterval - 1));
  EXPECT_TRUE(pace.Due(PumpPace::kInterval));
  EXPECT_FALSE(pace.Due(PumpPace::kInterval));
  // Across the tick count's wrap.
  EXPECT_TRUE(pace.Due(0xFFFFFFF0u));
  EXPECT_FALSE(pace.Due(0xFFFFFFF0u + PumpPace::kInterval - 1));
  EXPECT_TRUE(pace.Due(0xFFFFFFF0u + PumpPace::kInterval));
}

TEST_F(RichLogTest, AMissingControlIsLeftAlone) {
  ReplaceWithRichEdit(dialog_, kLogId + 1, instance_);
  char cls[64] = {};
  GetClassNameA(Log(), cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
}

}  // namespace
}  // namespace zeq::win
