// Checks made before an archive or installer is written, so that packing
// never damages its own inputs or a file that is not an archive.
#pragma once

#include <string>
#include <vector>

namespace zeq {

// The named input that `output` is, or whose folder it lies in (so the
// archive would pack itself); empty when there is none. Inputs that do not
// exist are passed over (the scan reports them).
std::string InputHolding(const std::string& output, const std::vector<std::string>& inputs);

// Whether `a` and `b` name the same file (both must exist).
bool SameFile(const std::string& a, const std::string& b);

// A file that holds one of our archives or installers: the archive marker
// followed by a main header within the part of the file an installer searches.
bool IsZeqArchive(const std::string& path);

enum class ModuleCheck {
  Ok,
  OpenFailed,  // message has the system's reason
  NotOurs,     // no module signature: not an installer module of ours
  HasArchive,  // an installer already: its archive would be found first
  TooLarge,    // the installer could not find an archive behind it
};

// Reads the -sfx module and checks that an installer made from it works.
ModuleCheck CheckModule(const std::string& path, std::string& message);

}  // namespace zeq
