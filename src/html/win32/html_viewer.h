// Shows an installer text (HTML or plain) in the system's web browser
// control, in a child window laid over a dialog's text control; where the
// control cannot be created or cannot show the document, the text goes into
// the text control itself as plain text.
#pragma once

#include "platform/win32/browser_com.h"

namespace zeq::html {

class BrowserSite;

class HtmlViewer {
 public:
  HtmlViewer() = default;
  // Destroys the host window, if any, and ends OLE when this viewer began it.
  ~HtmlViewer();
  HtmlViewer(const HtmlViewer&) = delete;
  HtmlViewer& operator=(const HtmlViewer&) = delete;

  // Shows the text over `control` (a child of a dialog), replacing what this
  // viewer showed before; as plain text in `control` when no browser can.
  void ShowHtmlText(HINSTANCE instance, HWND control, const char* text);
  // Destroys the host window, which releases the browser.
  void CloseHostWindow();

  // The host window's messages.
  void CreateBrowser(HWND window);
  void DestroyBrowser();
  void ResizeBrowser(int width, int height);
  void LoadHtmlText(const char* text);

  HWND hostWindow() const { return hostWindow_; }
  bool loaded() const { return loaded_; }
  // How long a load waits for the browser's document (tests shorten it).
  void SetDocumentWait(DWORD milliseconds) { documentWait_ = milliseconds; }

 private:
  HINSTANCE instance_ = nullptr;
  HWND hostWindow_ = nullptr;
  BrowserSite* site_ = nullptr;
  IWebBrowser2* browser_ = nullptr;
  const char* text_ = nullptr;
  bool oleStarted_ = false;
  bool loaded_ = false;
  DWORD documentWait_ = 10000;
};

// The window class of the host windows.
inline constexpr char kHtmlHostClass[] = "ZeqHtmlClassName";

// Waits up to `waitMs` for the browser's document, handling window messages
// meanwhile, and loads the stream into it; true when the load succeeded.
bool LoadDocumentStream(IWebBrowser2* browser, IStream* stream, DWORD waitMs);

// The plain-text form of a text, shown in the text control: a plain text
// keeps its paragraphs, HTML loses its tags.
void ShowTextAsPlain(HWND control, const char* text);

}  // namespace zeq::html
