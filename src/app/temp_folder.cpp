// The temporary folder of TempMode.
#include <string>

#include "app/install_actions.h"
#include "app/sfx_settings.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/remove.h"

namespace zeq {

namespace {
// The folder NewTempFolder created (POSIX), removed at the end when empty.
std::string gCreatedFolder;
}  // namespace

std::string ChooseTempFolder() {
  if (!gCreatedFolder.empty()) os::RemoveEmptyFolder(gCreatedFolder.c_str());
  gCreatedFolder.clear();
  std::string folder = os::NewTempFolder(kTempFolderPrefix);
  if (!folder.empty() && PathExists(folder)) gCreatedFolder = folder;
  return folder;
}

void RemoveTempFolder() {
  std::string current = os::CurrentFolder();
  if (!Settings().tempModeDeclined && !current.empty() &&
      CompareNoCaseN(NamePart(current.c_str()), kTempFolderPrefix, sizeof kTempFolderPrefix - 1) ==
          0) {
    char parent[kPathSize];
    if (current.size() < sizeof parent) {
      CopyText(parent, current.c_str());
      CutNamePart(parent);
      // Leave it first: a current folder cannot be removed everywhere.
      if (os::SetCurrentFolder(parent[0] != 0 ? parent : "..")) os::RemoveTree(current.c_str());
    }
  }
  if (!gCreatedFolder.empty()) {
    os::RemoveEmptyFolder(gCreatedFolder.c_str());
    gCreatedFolder.clear();
  }
}

}  // namespace zeq
