/*
 * Turns the paths named on the command line into TreeItems in a fixed order: each named path in
 * turn, a folder's item before its entries, entries sorted by name and walked depth first.
 * ScanTree normalizes each path, records missing ones and calls AddPath, which recurses. Entries
 * that cannot be used go to report.skipped and leave the result true. Only missing named paths
 * make it false.
 */
#include "zeqpack/lib/archive/tree_scan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/dir_scan.h"

namespace zeq {

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrKept = 0x01 | 0x02 | 0x04 | 0x20;  // read-only, hidden, system, archive
constexpr uint32_t kUnixFolder = 0x4000;
constexpr uint32_t kUnixFile = 0x8000;
constexpr uint32_t kUnixLink = 0xA000;
// Read, write and execute for user, group and others: the special bits are
// not carried.
constexpr uint32_t kUnixPermissions = 0777;

std::string ArchiveForm(const std::string& name) {
  std::string out = name;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

void FillFromFound(const FoundFile& found, TreeItem& item) {
  item.size = found.size;
  // Folders keep hidden and system beside the directory bit. Files keep read-only, hidden, system
  // and archive, and always get archive, so 0x81 becomes 0x21.
  item.attributes = item.isFolder ? kAttrDirectory | (found.attributes & 0x06)
                                  : (found.attributes & kAttrKept) | 0x20;
  item.modificationTime = found.rawLastWriteTime;
  item.creationTime = found.rawCreationTime;
  item.accessTime = found.rawLastAccessTime;
}

// Adds one path (already known to exist) and, for a folder, its contents.
void AddPath(const std::string& path, const std::string& name, bool contentsOnly,
             std::vector<TreeItem>& items, ScanReport& report) {
  std::error_code ec;
  // symlink_status examines a link itself, so a link to a folder is stored as a link and not
  // descended.
  fs::file_status st = fs::symlink_status(path, ec);
  if (ec) {
    report.skipped.push_back({path, ec.message()});
    return;
  }
  const bool link = fs::is_symlink(st);
  if (!fs::is_regular_file(st) && !fs::is_directory(st) && !link) {
    report.skipped.push_back({path, "not a regular file or folder"});
    return;
  }
  bool folder = fs::is_directory(st);
  if (!contentsOnly) {
    // '\' separates folders inside an archive: such a name would come out
    // as folders, or not at all.
    if (name.find('\\') != std::string::npos) {
      report.skipped.push_back({path, "its name holds '\\', which archives use between folders"});
      return;
    }
    TreeItem item;
    item.sourcePath = path;
    item.archiveName = ArchiveForm(name);
    item.isFolder = folder;
    FoundFile found;
    // A folder skipped here is not descended either.
    if (!FindOneFile(path.c_str(), nullptr, found)) {
      report.skipped.push_back({path, "cannot read its size and times"});
      return;
    }
    FillFromFound(found, item);
    // Example: a file with mode 04755 gets unixMode 0100755.
    const uint32_t permissions = static_cast<uint32_t>(st.permissions()) & kUnixPermissions;
    item.unixMode = (folder ? kUnixFolder : kUnixFile) | permissions;
    if (link) {
      // A link is stored, not followed: its data is the target.
      item.linkTarget = fs::read_symlink(path, ec).string();
      if (ec) {
        report.skipped.push_back({path, "cannot read the link: " + ec.message()});
        return;
      }
      // A target of "../lib" gives size 6.
      item.size = item.linkTarget.size();
      item.attributes = 0x20;
      item.unixMode = kUnixLink | kUnixPermissions;
    }
    items.push_back(item);
  }
  if (!folder) return;
  std::vector<std::string> children;
  // Listing stops at the first error, and the names gathered so far are still added.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    children.push_back(it->path().filename().string());
  }
  if (ec) report.skipped.push_back({path, "cannot list the folder: " + ec.message()});
  // Sorting by bytes keeps the order independent of how the file system lists entries.
  std::sort(children.begin(), children.end());
  for (const std::string& child : children) {
    // Children of "." get bare source paths. Under a contents-only top the name is empty, which
    // puts them at the archive's root.
    std::string childPath = path == "." ? child : path + "/" + child;
    AddPath(childPath, name.empty() ? child : name + "/" + child, false, items, report);
  }
}

}  // namespace

bool ScanTree(const std::vector<std::string>& paths, std::vector<TreeItem>& items,
              ScanReport& report) {
  bool ok = true;
  for (const std::string& named : paths) {
    std::string path = named;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    bool contentsOnly = false;
    if (path == ".") {
      contentsOnly = true;
    } else if (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0) {
      contentsOnly = true;
      path.resize(path.size() - 2);
      if (path.empty()) path.push_back('/');
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) {
      report.missing.push_back(named);
      ok = false;
      continue;
    }
    // The item takes the last component: "a/b/" is trimmed to "a/b" and archived as "b".
    std::string name = contentsOnly ? std::string() : fs::path(path).filename().string();
    AddPath(path, name, contentsOnly, items, report);
  }
  return ok;
}

}  // namespace zeq
