// The license dialog's logic: the script's license text, Accept and Decline.
#pragma once

#include <cstdint>

#include "app/dialogs.h"

namespace zeq {

// Runs the license phase; shows the license text, or ends the dialog at once
// with 1 when the script has none (the license counts as accepted).
void LicenseDialogInit(DialogWindow& dialog);
// Accept ends the dialog with 1, Decline (also Escape and the close box) with 0.
void LicenseDialogCommand(DialogWindow& dialog, int32_t id);

}  // namespace zeq
