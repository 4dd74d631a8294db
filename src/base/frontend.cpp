/*
 * Holds the current front end, which starts as a built-in no-window one that writes to standard
 * error and answers every question negatively.
 */
#include "base/frontend.h"

#include <cstdio>

namespace zeq {

namespace {
NoWindowFrontend gNoWindow;
Frontend* gFrontend = &gNoWindow;
}  // namespace

void NoWindowFrontend::AppendLogLine(bool bold, const char* text) {
  if (quiet) return;
  if (bold) std::fputs("error: ", stderr);
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
}

int32_t NoWindowFrontend::ShowMessageBox(const char* text, const char* caption, uint32_t style) {
  if (!quiet) {
    std::fputs(caption, stderr);
    std::fputs(": ", stderr);
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
  }
  // The low four bits choose the buttons. kBoxRetryCancel | kBoxExclamation is 0x35, which masks
  // to 0x05 and returns Cancel.
  uint32_t buttons = style & 0x0F;
  if (buttons == kBoxYesNo) return kAnswerNo;
  if (buttons == kBoxRetryCancel) return kAnswerCancel;
  return kAnswerOk;
}

Frontend& CurrentFrontend() {
  return *gFrontend;
}
void SetFrontend(Frontend* frontend) {
  gFrontend = frontend != nullptr ? frontend : &gNoWindow;
}

}  // namespace zeq
