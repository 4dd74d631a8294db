#include "html/win32/html_viewer.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "html/html_text.h"
#include "html/win32/browser_site.h"

namespace zeq::html {

namespace {

struct SystemVersion {
  DWORD platform = 0;
  DWORD major = 0;
  DWORD build = 0;
};

const SystemVersion& Version() {
  static SystemVersion version;
  static bool read = false;
  if (!read) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (GetVersionExA(&info)) {
      version.platform = info.dwPlatformId;
      version.major = info.dwMajorVersion;
      version.build = info.dwBuildNumber & 0xFFFF;
    }
    read = true;
  }
  return version;
}

// NT before version 5 has no usable control.
bool BrowserUnavailable() {
  return Version().platform == VER_PLATFORM_WIN32_NT && Version().major >= 1 &&
         Version().major <= 4;
}

// Only the first Windows 95 builds cannot read a UTF-8 document.
bool DocumentInUtf8() {
  return !(Version().platform == VER_PLATFORM_WIN32_WINDOWS && Version().build < 1998);
}

bool AnsiToUtf8(const std::string& ansi, std::string& utf8) {
  int units =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  if (units <= 0) return ansi.empty();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(),
                          units) != units) {
    return false;
  }
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  utf8.assign(static_cast<size_t>(bytes), '\0');
  return WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), bytes, nullptr,
                             nullptr) == bytes;
}

HtmlViewer* ViewerOf(HWND window) {
  return reinterpret_cast<HtmlViewer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_CREATE:
      if (HtmlViewer* viewer = ViewerOf(window)) viewer->CreateBrowser(window);
      break;
    case WM_DESTROY:
      if (HtmlViewer* viewer = ViewerOf(window)) viewer->DestroyBrowser();
      break;
    case WM_NCDESTROY:
      // The viewer may outlive the window (its dialog closed first).
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      break;
    case WM_SIZE:
      if (HtmlViewer* viewer = ViewerOf(window))
        viewer->ResizeBrowser(LOWORD(lParam), HIWORD(lParam));
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Handles one pending message; without one, sleeps until one comes or a
// short while has passed, so that the wait does not spin.
void PumpOneMessageOrWait() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    return;
  }
  if (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Through the library rather than an import: under Wine loading it starts
// the desktop process, which a silent run that shows nothing does without.
void InitCommonControlsLate() {
  static HMODULE library = LoadLibraryA("comctl32.dll");
  if (library == nullptr) return;
  auto init = reinterpret_cast<void(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControls")));
  if (init != nullptr) init();
}

}  // namespace

HtmlViewer::~HtmlViewer() {
  CloseHostWindow();
  if (oleStarted_) OleUninitialize();
}

void HtmlViewer::ShowHtmlText(HINSTANCE instance, HWND control, const char* text) {
  if (!oleStarted_) {
    // A failed start (another threading model) must not be undone later.
    oleStarted_ = SUCCEEDED(OleInitialize(nullptr));
    InitCommonControlsLate();
  }
  loaded_ = false;
  ShowWindow(control, SW_HIDE);

  // Registered on every call: a repeated registration fails without harm.
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS;
  windowClass.lpfnWndProc = HostWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kHtmlHostClass;
  RegisterClassExA(&windowClass);
  instance_ = instance;
  text_ = text;

  HWND parent = GetParent(control);
  RECT r = {0, 0, 0, 0};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  CloseHostWindow();
  // One pixel in from each side of the text control, so its border shows.
  HWND window =
      CreateWindowExA(0, kHtmlHostClass, nullptr, WS_CHILD, r.left + 1, r.top, r.right - r.left - 2,
                      r.bottom - r.top, parent, nullptr, instance, this);
  if (window != nullptr && IsWindow(window)) {
    // Kept even when no browser came up, so that the fallback removes it.
    hostWindow_ = window;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  text_ = nullptr;
  if (loaded_) return;
  CloseHostWindow();
  ShowTextAsPlain(control, text);
}

void HtmlViewer::CloseHostWindow() {
  HWND window = hostWindow_;
  hostWindow_ = nullptr;
  if (window != nullptr && IsWindow(window)) DestroyWindow(window);
}

void HtmlViewer::CreateBrowser(HWND window) {
  if (BrowserUnavailable()) return;
  hostWindow_ = window;
  site_ = new BrowserSite(window);
  site_->CreateControl(L"Shell.Explorer");
  site_->ShowControl();
  site_->ActivateControlUi();
  if (IUnknown* control = site_->GetControl()) {
    if (SUCCEEDED(
            control->QueryInterface(os::com::kIWebBrowser2, reinterpret_cast<void**>(&browser_)))) {
      // Never to the network.
      browser_->put_Offline(VARIANT_TRUE);
    } else {
      browser_ = nullptr;
    }
    control->Release();
  }
  LoadHtmlText(text_);
}

void HtmlViewer::DestroyBrowser() {
  if (browser_ != nullptr) {
    browser_->Release();
    browser_ = nullptr;
  }
  if (site_ != nullptr) {
    site_->CloseControl();
    site_->Release();
    site_ = nullptr;
  }
  // The window is going: a later call must not destroy a handle that may
  // by then name another window.
  hostWindow_ = nullptr;
}

void HtmlViewer::ResizeBrowser(int width, int height) {
  if (site_ != nullptr) site_->SetControlBounds(0, 0, width, height);
}

void HtmlViewer::LoadHtmlText(const char* text) {
  if (browser_ == nullptr || text == nullptr) return;
  VARIANT absent;
  VariantInit(&absent);
  BSTR blank = SysAllocString(L"about:blank");
  if (blank == nullptr) return;
  browser_->Navigate(blank, &absent, &absent, &absent, &absent);
  SysFreeString(blank);

  std::string document = BuildHtmlDocument(text, DocumentInUtf8(), AnsiToUtf8);
  HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, document.size());
  if (block == nullptr) return;
  memcpy(static_cast<void*>(block), document.data(), document.size());
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)) || stream == nullptr) {
    GlobalFree(block);
    return;
  }
  // The wait dispatches messages: the dialog may close meanwhile and take
  // the host window, and with it the viewer's reference, along.
  IWebBrowser2* browser = browser_;
  browser->AddRef();
  bool loaded = LoadDocumentStream(browser, stream, documentWait_);
  loaded_ = loaded && browser_ == browser;
  browser->Release();
  stream->Release();
}

bool LoadDocumentStream(IWebBrowser2* browser, IStream* stream, DWORD waitMs) {
  DWORD start = GetTickCount();
  IDispatch* document = nullptr;
  for (;;) {
    document = nullptr;
    if (SUCCEEDED(browser->get_Document(&document)) && document != nullptr) break;
    document = nullptr;
    if (GetTickCount() - start > waitMs) break;
    PumpOneMessageOrWait();
  }
  if (document == nullptr) return false;
  IPersistStreamInit* persist = nullptr;
  HRESULT asked =
      document->QueryInterface(os::com::kIPersistStreamInit, reinterpret_cast<void**>(&persist));
  document->Release();
  if (FAILED(asked) || persist == nullptr) return false;
  bool loaded = SUCCEEDED(persist->InitNew()) && SUCCEEDED(persist->Load(stream));
  persist->Release();
  return loaded;
}

void ShowTextAsPlain(HWND control, const char* text) {
  std::string plain =
      LooksLikeHtml(text) ? HtmlToPlainText(text) : HtmlToPlainText(PlainTextToHtml(text).c_str());
  ShowWindow(control, SW_SHOW);
  SetWindowTextA(control, plain.c_str());
}

}  // namespace zeq::html
