/*
 * Carries out the kept window calls on the built dialog in their order, then sets its last
 * progress position.
 */
#include "ui/win32/deferred_dialog.h"

#include <commctrl.h>

namespace zeq::win {

void DeferredDialog::Replay(HWND dialog, int progressId) {
  std::vector<std::function<void(HWND)>> calls;
  calls.swap(calls_);
  for (auto& call : calls) call(dialog);
  if (hasPercent_) SendDlgItemMessageA(dialog, progressId, PBM_SETPOS, percent_, 0);
  hasPercent_ = false;
}

}  // namespace zeq::win
