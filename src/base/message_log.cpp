/*
 * Formats info and error lines into stack buffers and hands them to the current front end. Error
 * lines also raise the dialog's error count. The file-line and progress calls each pump one
 * front-end message, so a stop request can be seen between files.
 */
#include "base/message_log.h"

#include "base/dialog_state.h"
#include "base/format.h"
#include "base/frontend.h"
#include "base/messages.h"

namespace zeq {

namespace {

void ShowInfoLineV(const char* format, va_list args) {
  char line[kFormatLimit + 1];
  FormatTextV(line, sizeof line, format, args);
  CurrentFrontend().AppendLogLine(false, line);
}

}  // namespace

void ShowInfoLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowInfoLineV(format, args);
  va_end(args);
}

void ShowInfoText(const char* text) {
  CurrentFrontend().AppendLogLine(false, text);
}

void ShowErrorLineV(const char* format, va_list args) {
  if (format == nullptr) {
    ++Dialog().shownErrors;
    return;
  }
  if (*format == '\0') return;
  char line[kFormatLimit + 1];
  FormatTextV(line, sizeof line, format, args);
  CurrentFrontend().AppendLogLine(true, line);
  ++Dialog().shownErrors;
}

void ShowErrorLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  ShowErrorLineV(format, args);
  va_end(args);
}

bool ShowFileLine(const char* name, bool skipping) {
  ShowInfoLine(LoadMessage(skipping ? kMsgSkipping : kMsgExtracting), name);
  CurrentFrontend().PumpOneMessage();
  return Dialog().stopRequest == 0;
}

uint32_t ProgressPercent(uint32_t position, uint32_t total) {
  // Above a million, both values are shifted down by 8 so that position * 100 stays inside 32
  // bits: 51,200,000 of 102,400,000 becomes 200,000 of 400,000, which gives 50.
  if (position > 1000000) {
    position >>= 8;
    total >>= 8;
  }
  if (total == 0) return 0;
  if (position > total) return 100;
  return position * 100 / total;
}

void ProgressHook(int64_t total, int64_t position) {
  CurrentFrontend().ShowProgress(total, position);
  CurrentFrontend().PumpOneMessage();
}

}  // namespace zeq
