// The start dialog of a silent run before its window exists: the calls kept
// meanwhile reach the built window in their order, and the destination reads
// back what the real field would.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/win32/deferred_dialog.h"
#include "ui/win32/ui_services.h"

namespace zeq::win {
namespace {

constexpr int kDestinationId = 101;
constexpr int kProgressId = 104;
constexpr int kButtonId = 1;

// A window with the start dialog's destination field (a drop-down combo box
// with automatic scrolling, as in the template), a button and a progress bar.
class DeferredDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadUiModules();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    dialog_ = CreateWindowExA(0, "STATIC", "dialog", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                              nullptr, instance, nullptr);
    ASSERT_NE(dialog_, nullptr);
    Child("COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, kDestinationId, 100);
    Child("BUTTON", BS_PUSHBUTTON, kButtonId, 20);
    Child(PROGRESS_CLASSA, PBS_SMOOTH, kProgressId, 10);
  }
  void TearDown() override {
    if (dialog_ != nullptr) DestroyWindow(dialog_);
    FreeUiModules();
  }

  void Child(const char* cls, DWORD style, int id, int height) {
    HWND w = CreateWindowExA(0, cls, "", WS_CHILD | style, 10, 10, 200, height, dialog_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(w, nullptr) << cls;
  }

  std::string Text(int id) const {
    char buffer[1024] = {};
    GetDlgItemTextA(dialog_, id, buffer, sizeof buffer);
    return buffer;
  }

  HWND dialog_ = nullptr;
};

TEST_F(DeferredDialogTest, KeptCallsReachTheWindowInTheirOrder) {
  DeferredDialog pending;
  const struct {
    int id;
    const char* text;
  } texts[] = {{kDestinationId, "C:\\first"},
               {kButtonId, "Install"},
               {kDestinationId, "C:\\last"},
               {kButtonId, "Close"}};
  for (const auto& t : texts) {
    pending.Record([t](HWND w) { SetDlgItemTextA(w, t.id, t.text); });
  }
  pending.Record([](HWND w) { EnableWindow(GetDlgItem(w, kButtonId), FALSE); });
  pending.Record([](HWND w) { EnableWindow(GetDlgItem(w, kButtonId), TRUE); });
  pending.Record([](HWND w) { EnableWindow(GetDlgItem(w, kDestinationId), FALSE); });
  pending.SetProgress(40);
  pending.SetProgress(73);
  // Nothing reaches a window before the replay.
  EXPECT_EQ(Text(kButtonId), "");

  pending.Replay(dialog_, kProgressId);
  EXPECT_EQ(Text(kDestinationId), "C:\\last");
  EXPECT_EQ(Text(kButtonId), "Close");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kButtonId)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog_, kDestinationId)));
  EXPECT_EQ(SendDlgItemMessageA(dialog_, kProgressId, PBM_GETPOS, 0, 0), 73);

  // A replay forgets what it carried out.
  SetDlgItemTextA(dialog_, kButtonId, "Other");
  SendDlgItemMessageA(dialog_, kProgressId, PBM_SETPOS, 5, 0);
  pending.Replay(dialog_, kProgressId);
  EXPECT_EQ(Text(kButtonId), "Other");
  EXPECT_EQ(SendDlgItemMessageA(dialog_, kProgressId, PBM_GETPOS, 0, 0), 5);
}

TEST_F(DeferredDialogTest, DestinationReadsBackAsTheFieldWould) {
  const std::string cases[] = {
      "",
      "C:\\Program Files\\Tools",
      ".\\Sub",
      "D:\\caf\xE9\\na\xEFve",
      // Longer than the field's read buffer: cut at 1023 characters.
      "C:\\" + std::string(1500, 'x'),
  };
  for (const std::string& text : cases) {
    DeferredDialog pending;
    pending.SetDestination(text.c_str());
    SetDlgItemTextA(dialog_, kDestinationId, text.c_str());
    EXPECT_EQ(pending.Destination(1024), Text(kDestinationId)) << text.size();
  }
  EXPECT_EQ(Text(kDestinationId).size(), 1023u);
}

TEST(DeferredDialogToken, IsNoWindow) {
  EXPECT_NE(DeferredDialog::Token(), nullptr);
  EXPECT_FALSE(IsWindow(static_cast<HWND>(DeferredDialog::Token())));
}

}  // namespace
}  // namespace zeq::win
