// The installer's script (the archive comment) over arbitrary text: lines,
// values with environment references, quoted fields and text blocks, run in
// the phases whose commands only change settings and texts (no files,
// programs, shortcuts or questions).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/script_phase.h"
#include "app/script_text.h"
#include "app/sfx_settings.h"
#include "base/dialog_state.h"
#include "base/frontend.h"
#include "fuzz/support/run_end.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zeq::NoWindowFrontend quietFrontend;
  quietFrontend.quiet = true;
  zeq::SetFrontend(&quietFrontend);
  zeq::ResetSettings();
  zeq::ResetDialogState();
  zeq::ScriptOutput() = {};

  const std::string text(reinterpret_cast<const char*>(data), size);
  zeq::fuzz::RunOneInput([&] {
    for (zeq::ScriptPhase phase : {zeq::ScriptPhase::PhaseInitial, zeq::ScriptPhase::PhaseDialog,
                                   zeq::ScriptPhase::PhaseLicense}) {
      zeq::RunScriptPhase(nullptr, text.c_str(), phase);
    }
  });
  std::string question = text;
  zeq::UnescapeQuestion(question);
  zeq::AddTrailingBackslash(question);
  return 0;
}
