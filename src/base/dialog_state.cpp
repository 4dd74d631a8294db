/*
 * Holds the single process-wide DialogState and can reset it to its defaults.
 */
#include "base/dialog_state.h"

namespace zeq {

namespace {
DialogState gDialog;
}

DialogState& Dialog() {
  return gDialog;
}
void ResetDialogState() {
  gDialog = DialogState{};
}

}  // namespace zeq
