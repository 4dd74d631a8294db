// Test helper run under Wine beside the installer: prints what the controls
// of a top-level window hold, read back through the window itself, so that a
// script can check texts a screenshot would only show.
// Usage: window_text CAPTION
// The first line is the window's own: 0, "(caption)", its text, and "rtl"
// when its layout is mirrored. Then one line per child window: id, class,
// then its text (WM_GETTEXT) with line breaks written as \n; a picture
// control adds "bitmap" when it holds one.
// Exit code 1 when no visible window has that caption.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

// The text through the window procedure; the other process answers within
// the timeout or the text reads as empty.
std::wstring TextOf(HWND w) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(w, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 5000, &copied)) {
    return {};
  }
  text.resize(copied);
  return text;
}

BOOL CALLBACK PrintChild(HWND w, LPARAM) {
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  std::string line = std::to_string(GetDlgCtrlID(w)) + "\t" + Utf8(cls) + "\t";
  for (char c : Utf8(TextOf(w))) {
    if (c == '\r') continue;
    line += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  if ((GetWindowLongW(w, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP && lstrcmpiW(cls, L"Static") == 0) {
    DWORD_PTR image = 0;
    SendMessageTimeoutW(w, STM_GETIMAGE, IMAGE_BITMAP, 0, SMTO_ABORTIFHUNG, 5000, &image);
    if (image != 0) line += "\tbitmap";
  }
  std::printf("%s\n", line.c_str());
  return TRUE;
}

// The first visible top-level window with the caption (hidden ones with the
// same caption may exist beside it).
struct Search {
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK MatchTop(HWND w, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (!IsWindowVisible(w) || TextOf(w) != search->caption) return TRUE;
  search->found = w;
  return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_text CAPTION\n");
    return 2;
  }
  Search search{argv[1], nullptr};
  EnumWindows(MatchTop, reinterpret_cast<LPARAM>(&search));
  HWND top = search.found;
  if (top == nullptr) return 1;
  // A mirrored (right-to-left) dialog says so after its caption.
  const bool mirrored = (GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  std::printf("0\t(caption)\t%s%s\n", Utf8(TextOf(top)).c_str(), mirrored ? "\trtl" : "");
  EnumChildWindows(top, PrintChild, 0);
  std::fflush(stdout);
  return 0;
}
