// The browser host's COM site and the viewer's fallback, on Windows (run
// under Wine, where no document engine is installed: the control is either
// not created or never gets a document, and the text ends up as plain text).
#include <gtest/gtest.h>

#include <string>

#include "html/win32/browser_site.h"
#include "html/win32/html_viewer.h"

namespace zeq::html {
namespace {

// Identifiers the site must not answer for (the frame's and the in-place
// site's base faces included: only the four faces and IUnknown are offered).
constexpr IID kIOleWindow = {0x00000114, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kIOleInPlaceUIWindow = {0x00000115, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kIDocHostUIHandler = {
    0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
constexpr IID kIOleContainer = {0x0000011B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The count after one more AddRef and Release: the object's current count.
ULONG CountOf(IUnknown* face) {
  face->AddRef();
  return face->Release();
}

class BrowserSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    live_ = BrowserSite::LiveCount();
  }
  void TearDown() override {
    EXPECT_EQ(BrowserSite::LiveCount(), live_) << "a site was not freed";
    OleUninitialize();
  }
  long live_ = 0;
};

TEST_F(BrowserSiteTest, AnswersForItsFourFacesAndIUnknownOnly) {
  auto* site = new BrowserSite(nullptr);
  struct Case {
    const char* name;
    IID iid;
    void* face;  // null: not offered
  } cases[] = {
      {"IUnknown", os::com::kIUnknown, static_cast<IOleClientSite*>(site)},
      {"IOleClientSite", os::com::kIOleClientSite, static_cast<IOleClientSite*>(site)},
      {"IOleInPlaceSite", os::com::kIOleInPlaceSite, static_cast<IOleInPlaceSite*>(site)},
      {"IOleInPlaceFrame", os::com::kIOleInPlaceFrame, static_cast<IOleInPlaceFrame*>(site)},
      {"IDispatch", os::com::kIDispatch, static_cast<IDispatch*>(site)},
      {"IOleWindow", kIOleWindow, nullptr},
      {"IOleInPlaceUIWindow", kIOleInPlaceUIWindow, nullptr},
      {"IOleObject", os::com::kIOleObject, nullptr},
      {"IOleInPlaceObject", os::com::kIOleInPlaceObject, nullptr},
      {"IPersistStreamInit", os::com::kIPersistStreamInit, nullptr},
      {"IWebBrowser2", os::com::kIWebBrowser2, nullptr},
      {"IDocHostUIHandler", kIDocHostUIHandler, nullptr},
      {"IOleContainer", kIOleContainer, nullptr},
  };
  // The faces are distinct objects in memory (a slip in a cast would merge
  // two of them, or answer with the wrong table).
  EXPECT_NE(cases[2].face, cases[3].face);
  EXPECT_NE(cases[1].face, cases[4].face);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* out = reinterpret_cast<void*>(1);
    HRESULT result = site->QueryInterface(c.iid, &out);
    if (c.face == nullptr) {
      EXPECT_EQ(result, E_NOINTERFACE);
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(CountOf(static_cast<IOleClientSite*>(site)), 1u);
    } else {
      EXPECT_EQ(result, S_OK);
      EXPECT_EQ(out, c.face);
      EXPECT_EQ(CountOf(static_cast<IOleClientSite*>(site)), 2u) << "an answer adds one reference";
      EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 1u);
    }
  }
  EXPECT_EQ(site->QueryInterface(os::com::kIUnknown, nullptr), E_POINTER);
  EXPECT_EQ(site->Release(), 0u);
}

TEST_F(BrowserSiteTest, EveryFaceSharesOneCountAndLeadsBackToThePrimaryFace) {
  auto* site = new BrowserSite(nullptr);
  IOleInPlaceFrame* frame = nullptr;
  ASSERT_EQ(site->QueryInterface(os::com::kIOleInPlaceFrame, reinterpret_cast<void**>(&frame)),
            S_OK);
  IUnknown* primary = nullptr;
  ASSERT_EQ(frame->QueryInterface(os::com::kIUnknown, reinterpret_cast<void**>(&primary)), S_OK);
  EXPECT_EQ(primary, static_cast<IUnknown*>(static_cast<IOleClientSite*>(site)));
  EXPECT_EQ(frame->AddRef(), 4u);
  EXPECT_EQ(frame->Release(), 3u);
  EXPECT_EQ(primary->Release(), 2u);
  EXPECT_EQ(frame->Release(), 1u);
  EXPECT_EQ(BrowserSite::LiveCount(), live_ + 1);
  EXPECT_EQ(site->Release(), 0u) << "freed at zero";
  EXPECT_EQ(BrowserSite::LiveCount(), live_);
}

TEST_F(BrowserSiteTest, FixedAnswers) {
  auto* site = new BrowserSite(nullptr);
  IOleContainer* container = reinterpret_cast<IOleContainer*>(8);
  EXPECT_EQ(site->GetContainer(&container), E_NOINTERFACE);
  EXPECT_EQ(container, reinterpret_cast<IOleContainer*>(8)) << "output untouched";
  DISPID ids[1] = {7};
  LPOLESTR names[1] = {const_cast<LPOLESTR>(L"anything")};
  EXPECT_EQ(site->GetIDsOfNames(IID_NULL, names, 1, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  EXPECT_EQ(site->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // What the browser control relies on to come up and stay quiet.
  EXPECT_EQ(site->CanInPlaceActivate(), S_OK);
  EXPECT_EQ(site->TranslateAccelerator(nullptr, 0), S_OK);
  EXPECT_EQ(site->SetStatusText(L"status"), S_OK);
  EXPECT_EQ(site->OnUIDeactivate(FALSE), E_NOTIMPL);
  EXPECT_EQ(site->SetActiveObject(nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(site->Release(), 0u);
}

TEST_F(BrowserSiteTest, AControlThatCannotBeCreatedLeavesTheSiteInert) {
  auto* site = new BrowserSite(nullptr);
  site->CreateControl(L"{5A1B7C13-0D2E-4F44-9A8B-1C2D3E4F5061}");  // no such class
  site->CreateControl(L"Zeq.NoSuchControl");
  EXPECT_EQ(site->GetControl(), nullptr);
  site->ShowControl();
  site->ActivateControlUi();
  site->SetControlBounds(0, 0, 100, 50);
  site->CloseControl();
  EXPECT_EQ(site->Release(), 0u);
}

// A top-level window holding one multi-line edit control, like a dialog's
// text area; skipped where no window can be created.
class ViewerTest : public BrowserSiteTest {
 protected:
  void SetUp() override {
    BrowserSiteTest::SetUp();
    parent_ = CreateWindowExA(0, "STATIC", "viewer test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (parent_ == nullptr) GTEST_SKIP() << "no window can be created here";
    control_ =
        CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 20, 30,
                        300, 200, parent_, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(control_, nullptr);
  }
  void TearDown() override {
    if (parent_ != nullptr) DestroyWindow(parent_);
    BrowserSiteTest::TearDown();
  }
  std::string ControlText() {
    char buffer[4096] = {};
    GetWindowTextA(control_, buffer, sizeof buffer);
    return buffer;
  }
  HWND HostWindow() { return FindWindowExA(parent_, nullptr, kHtmlHostClass, nullptr); }

  HWND parent_ = nullptr;
  HWND control_ = nullptr;
};

TEST_F(ViewerTest, GetWindowAnswersOnlyForALiveHostWindow) {
  HWND host = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, parent_, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(host, nullptr);
  auto* site = new BrowserSite(host);
  HWND out = nullptr;
  EXPECT_EQ(site->GetWindow(&out), S_OK);
  EXPECT_EQ(out, host);
  DestroyWindow(host);
  out = reinterpret_cast<HWND>(8);
  EXPECT_EQ(site->GetWindow(&out), S_FALSE);
  EXPECT_EQ(out, reinterpret_cast<HWND>(8)) << "output untouched";
  EXPECT_EQ(site->Release(), 0u);
}

TEST_F(ViewerTest, WindowContextCoversTheHostWindowAndHandsOutTheFrame) {
  HWND host = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 120, 80, parent_, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(host, nullptr);
  auto* site = new BrowserSite(host);
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(8);
  RECT position = {}, clip = {};
  OLEINPLACEFRAMEINFO info = {};
  ASSERT_EQ(site->GetWindowContext(&frame, &document, &position, &clip, &info), S_OK);
  EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(site));
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(position.left, 0);
  EXPECT_EQ(position.top, 0);
  EXPECT_EQ(position.right, 120);
  EXPECT_EQ(position.bottom, 80);
  EXPECT_TRUE(EqualRect(&position, &clip));
  EXPECT_EQ(info.cb, sizeof(OLEINPLACEFRAMEINFO));  // 20 bytes in 32-bit builds
  EXPECT_EQ(info.hwndFrame, host);
  EXPECT_FALSE(info.fMDIApp);
  EXPECT_EQ(info.cAccelEntries, 0u);
  EXPECT_EQ(frame->Release(), 1u) << "the frame came with a reference";
  EXPECT_EQ(site->Release(), 0u);
  DestroyWindow(host);
}

// The real control, where it can be created (under Wine it comes up without
// a document engine): activated in a host window, sized, closed; afterwards
// it holds no reference to the site, which is freed by its own last release.
TEST_F(ViewerTest, TheControlLetsGoOfTheSiteWhenClosed) {
  HWND host = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, parent_,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(host, nullptr);
  auto* site = new BrowserSite(host);
  site->CreateControl(L"Shell.Explorer");
  IUnknown* control = site->GetControl();
  if (control == nullptr) {
    EXPECT_EQ(site->Release(), 0u);
    DestroyWindow(host);
    GTEST_SKIP() << "no browser control here";
  }
  site->ShowControl();
  site->ActivateControlUi();
  site->SetControlBounds(0, 0, 200, 100);
  IWebBrowser2* browser = nullptr;
  EXPECT_EQ(control->QueryInterface(os::com::kIWebBrowser2, reinterpret_cast<void**>(&browser)),
            S_OK);
  if (browser != nullptr) browser->Release();
  control->Release();
  site->CloseControl();
  EXPECT_EQ(site->GetControl(), nullptr);
  EXPECT_EQ(site->Release(), 0u) << "the control kept a reference to the site";
  DestroyWindow(host);
}

// What a timer saw while the viewer waited for the browser's document (the
// wait handles window messages).
struct DuringTheWait {
  HWND control = nullptr;
  bool sawHost = false;
  RECT host = {};
  bool controlVisible = true;
} gDuring;

void CALLBACK LookAtTheHost(HWND parent, UINT, UINT_PTR id, DWORD) {
  KillTimer(parent, id);
  HWND host = FindWindowExA(parent, nullptr, kHtmlHostClass, nullptr);
  if (host == nullptr) return;
  gDuring.sawHost = true;
  GetWindowRect(host, &gDuring.host);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&gDuring.host), 2);
  gDuring.controlVisible = (GetWindowLongA(gDuring.control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// With a control but no document (Wine without its engine): while the viewer
// waits, its host window covers the text control, one pixel in from either
// side, and the control is hidden; then the fallback takes over.
TEST_F(ViewerTest, TheHostWindowCoversTheTextControlWhileTheBrowserComesUp) {
  gDuring = {};
  gDuring.control = control_;
  HtmlViewer viewer;
  viewer.SetDocumentWait(1000);
  SetTimer(parent_, 1, 50, LookAtTheHost);
  viewer.ShowHtmlText(GetModuleHandleA(nullptr), control_, "<p>Text</p>");
  KillTimer(parent_, 1);
  if (!gDuring.sawHost) GTEST_SKIP() << "no browser control here: no wait to look into";
  RECT text = {};
  GetWindowRect(control_, &text);
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&text), 2);
  EXPECT_EQ(gDuring.host.left, text.left + 1);
  EXPECT_EQ(gDuring.host.right, text.right - 1);
  EXPECT_EQ(gDuring.host.top, text.top);
  EXPECT_EQ(gDuring.host.bottom, text.bottom);
  EXPECT_FALSE(gDuring.controlVisible);
  EXPECT_FALSE(viewer.loaded());
  EXPECT_EQ(HostWindow(), nullptr);
  EXPECT_EQ(ControlText(), "Text\r\n\r\n");
}

// Without a document engine the text lands in the control as plain text,
// the host window is gone and every site is freed; the same again for a
// second text in the same viewer.
TEST_F(ViewerTest, WithoutADocumentTheTextIsShownPlainInTheControl) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"<p>Welcome to <b>the tools</b>.</p><p>Next</p>",
       "Welcome to the tools.\r\n\r\nNext\r\n\r\n"},
      {"First  line\r\nsame paragraph\r\n\r\nSecond", "First line same paragraph\r\nSecond"},
  };
  HtmlViewer viewer;
  viewer.SetDocumentWait(200);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    viewer.ShowHtmlText(instance, control_, c.text);
    EXPECT_FALSE(viewer.loaded());
    EXPECT_EQ(ControlText(), c.shown);
    EXPECT_TRUE(GetWindowLongA(control_, GWL_STYLE) & WS_VISIBLE) << "the control is shown again";
    EXPECT_EQ(viewer.hostWindow(), nullptr);
    EXPECT_EQ(HostWindow(), nullptr);
    EXPECT_EQ(BrowserSite::LiveCount(), live_);
  }
  viewer.CloseHostWindow();
}

}  // namespace
}  // namespace zeq::html
