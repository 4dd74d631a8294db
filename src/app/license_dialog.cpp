/*
 * Runs the script's license phase, then shows its license text or accepts at once when there is
 * none. Accept ends the dialog with 1; Decline ends it with 0.
 */
#include "app/license_dialog.h"

#include "app/main_flow.h"
#include "app/script_phase.h"

namespace zeq {

void LicenseDialogInit(DialogWindow& dialog) {
  RunPhase(&dialog, ScriptPhase::PhaseLicense);
  ScriptTexts& texts = ScriptOutput();
  if (!texts.licenseText) {
    dialog.EndDialog(1);
    return;
  }
  dialog.ShowText(texts.licenseText->c_str());
  texts.licenseText.reset();
}

void LicenseDialogCommand(DialogWindow& dialog, int32_t id) {
  if (id == kCtlInstall) dialog.EndDialog(1);
  if (id == kCtlCancel) dialog.EndDialog(0);
}

}  // namespace zeq
