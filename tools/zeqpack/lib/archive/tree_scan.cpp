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

std::string ArchiveForm(const std::string& name) {
  std::string out = name;
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

void FillFromFound(const FoundFile& found, TreeItem& item) {
  item.size = found.size;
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
  fs::file_status st = fs::symlink_status(path, ec);
  if (ec || (!fs::is_regular_file(st) && !fs::is_directory(st))) {
    report.skipped.push_back(path);
    return;
  }
  bool folder = fs::is_directory(st);
  if (!contentsOnly) {
    FoundFile found;
    if (!FindOneFile(path.c_str(), nullptr, found)) {
      report.skipped.push_back(path);
      return;
    }
    TreeItem item;
    item.sourcePath = path;
    item.archiveName = ArchiveForm(name);
    item.isFolder = folder;
    FillFromFound(found, item);
    items.push_back(item);
  }
  if (!folder) return;
  std::vector<std::string> children;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    children.push_back(it->path().filename().string());
  }
  if (ec) report.skipped.push_back(path);
  std::sort(children.begin(), children.end());
  for (const std::string& child : children) {
    std::string childPath = path == "." ? child : path + "/" + child;
    AddPath(childPath, name.empty() ? child : name + "/" + child, false, items, report);
  }
}

}  // namespace

bool ScanTree(const std::vector<std::string>& paths, std::vector<TreeItem>& items,
              ScanReport& report) {
  bool ok = true;
  for (std::string path : paths) {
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
      ok = false;
      continue;
    }
    std::string name = contentsOnly ? std::string() : fs::path(path).filename().string();
    AddPath(path, name, contentsOnly, items, report);
  }
  return ok;
}

}  // namespace zeq
