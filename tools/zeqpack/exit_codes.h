// zeqpack's exit codes: the installer's (base/error_state.h) and the usage
// error, which only the archiver's command line can make.
#pragma once

namespace zeq::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitWarning = 1;  // files skipped
inline constexpr int kExitFatal = 2;
inline constexpr int kExitDamaged = 3;
inline constexpr int kExitWriteFailed = 5;
inline constexpr int kExitOpenFailed = 6;  // an input, the module or the archive
inline constexpr int kExitUsage = 7;       // switches, names, an output that would pack itself
inline constexpr int kExitNoMemory = 8;
inline constexpr int kExitCreateFailed = 9;  // the output cannot be created or may not be replaced

}  // namespace zeq::cli
