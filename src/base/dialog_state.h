// State shared by the dialogs, the main flow and the error accounting.
#pragma once

#include <cstdint>

namespace zeq {

struct DialogState {
  void* mainWindow = nullptr;  // the start dialog while it exists (opaque to the core)
  // 0 running, 1 the user asked to stop, 2 the start dialog has closed.
  int32_t stopRequest = 0;
  int32_t shownErrors = 0;  // error lines written to the log
  bool logStarted = false;  // the text area has become the message log
  bool finished = false;    // Install reads "Close" after errors
  bool extracting = false;
  bool fatalStop = false;  // the end-of-work step has run
};

DialogState& Dialog();
void ResetDialogState();

}  // namespace zeq
