// Shell links through IShellLinkA and IPersistFile.
#include "platform/shortcut.h"

#include <windows.h>

#include <objidl.h>
#include <ole2.h>
#include <shlobj.h>

namespace zeq::os {

namespace {
// Defined here so that no uuid library is needed.
const CLSID kShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// Interface identifiers for IShellLinkA and IPersistFile, passed to CoCreateInstance and
// QueryInterface.
const IID kShellLinkA = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID kPersistFile = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
}  // namespace

// OLE is initialized on entry and uninitialized on both return paths. The link's target and
// description are always set, while its icon, arguments and working folder are set only when
// given. Only a successful save makes the result true.
bool CreateShortcutFile(const ShortcutFields& fields) {
  OleInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkA,
                              reinterpret_cast<void**>(&link)))) {
    OleUninitialize();
    return false;
  }
  // The results of the setters are not checked; the save alone decides the outcome.
  link->SetPath(fields.target);
  link->SetDescription(fields.description);
  if (fields.icon != nullptr) link->SetIconLocation(fields.icon, 0);
  if (fields.arguments != nullptr) link->SetArguments(fields.arguments);
  if (fields.workingFolder != nullptr && fields.workingFolder[0] != 0) {
    link->SetWorkingDirectory(fields.workingFolder);
  }
  bool saved = false;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t wide[MAX_PATH];
    // IPersistFile takes a wide path, so linkPath is converted from the ANSI code page into
    // MAX_PATH characters, and a failed conversion leaves the link unsaved.
    if (MultiByteToWideChar(CP_ACP, 0, fields.linkPath, -1, wide, MAX_PATH) > 0) {
      // TRUE makes the saved file the link object's current file.
      saved = SUCCEEDED(file->Save(wide, TRUE));
    }
    file->Release();
  }
  link->Release();
  OleUninitialize();
  return saved;
}

// Tells the shell that the folder's contents changed, so windows showing it can refresh.
void NotifyFolderChanged(const char* folder) {
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, folder, nullptr);
}

}  // namespace zeq::os
