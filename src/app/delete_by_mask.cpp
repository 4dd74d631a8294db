/*
 * Deletes what a mask matches inside a folder. The value must stay inside the folder, and no
 * folder on the path may be a reparse point. Each match is stripped of attributes and removed; one
 * that cannot be removed is renamed to a free ".N.tmp" name and queued for deletion at restart.
 * DeleteByMask applies this to the current folder and treats it as a root when the path is no
 * longer than its root.
 */
#include "app/delete_by_mask.h"

#include "app/install_actions.h"
#include "base/dir_scan.h"
#include "base/path.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/remove.h"

namespace zeq {

namespace {

constexpr int kMaxAsideNumber = 100000;

std::string WithTrailingBackslash(std::string path) {
  if (path.empty() || !IsPathSeparator(path.back())) path += '\\';
  return path;
}

}  // namespace

bool IsRootFolder(const char* folder) {
  std::string path = folder;
  // Paths under four characters, such as "C:\", count as roots without asking PathRoot.
  if (path.size() < 4) return true;
  char root[kPathSize];
  PathRoot(folder, root);
  // "C:\Data" has root "C:\", three characters against seven, so it is not a root.
  return WithTrailingBackslash(root).size() >= path.size();
}

bool StaysInsideFolder(const char* value) {
  // Rejects null, a leading separator, and a drive prefix whose second character is ':'.
  if (value == nullptr || IsPathSeparator(value[0]) || (value[0] != 0 && value[1] == ':')) {
    return false;
  }
  for (const char* p = value; *p != 0;) {
    const char* end = p;
    while (*end != 0 && !IsPathSeparator(*end)) ++end;
    // Only a whole ".." component fails: "a\..\b" is rejected, "..a" is accepted.
    if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
    p = *end != 0 ? end + 1 : end;
  }
  return true;
}

std::string MoveAsideName(const std::string& path, bool (*exists)(const std::string&)) {
  // Tries "path.0.tmp", "path.1.tmp" and so on up to 99999; if every candidate exists, the result
  // is empty.
  for (int n = 0; n < kMaxAsideNumber; ++n) {
    std::string candidate = path + "." + std::to_string(n) + ".tmp";
    if (!exists(candidate)) return candidate;
  }
  return std::string();
}

void DeleteByMaskIn(const std::string& folder, const char* value, bool atRoot) {
  if (folder.empty() || value == nullptr || value[0] == 0) return;
  // What is deleted lies in the destination: nothing above it, and no
  // folder on the way that is a link to somewhere else.
  if (!StaysInsideFolder(value)) return;
  std::string mask = WithTrailingBackslash(folder) + value;
  if (mask.size() >= kPathSize) return;
  // Checks each prefix that ends at a separator after the folder. Unreadable attributes do not
  // stop the deletion; a reparse point does.
  for (size_t i = folder.size() + 1; i < mask.size(); ++i) {
    if (!IsPathSeparator(mask[i])) continue;
    uint32_t a = os::GetAttributes(mask.substr(0, i).c_str(), nullptr);
    if (a != os::kNoAttributes && (a & os::kAttrReparsePoint) != 0) return;
  }
  // A folder match ends the scan only at a drive root with a wildcard pattern.
  bool stopAtFolder = atRoot && HasWildcards(value, nullptr);
  DirScanner scan;
  scan.SetScanMask(mask.c_str());
  FoundFile found;
  while (scan.NextFound(found)) {
    const char* name = found.name;
    // Clears the attributes first so that read-only entries can be removed.
    os::SetAttributes(name, nullptr, 0);
    if (found.isFolder) {
      // A whole drive is never emptied by a pattern.
      if (stopAtFolder) break;
      os::RemoveTree(name);
    }
    // A folder that RemoveTree already removed is skipped here.
    if (!PathExists(name)) continue;
    if (os::RemoveFile(name, nullptr)) continue;
    // In use: moved out of the way and, where the system can, deleted at
    // the next restart.
    std::string aside = MoveAsideName(name, PathExists);
    if (!aside.empty() && os::RenamePath(name, nullptr, aside.c_str(), nullptr)) {
      os::DeleteAtRestart(aside.c_str());
    }
  }
}

void DeleteByMask(const std::string& value) {
  std::string folder = os::CurrentFolder();
  // An empty current folder makes DeleteByMaskIn return at once.
  DeleteByMaskIn(folder, value.c_str(), !folder.empty() && IsRootFolder(folder.c_str()));
}

}  // namespace zeq
