// Entries of archives made on Unix: their permission bits and symbolic
// links. Modes of files are applied when a file is finished; folders get
// theirs, and links are created, only when the whole archive has been
// written, so that neither a read-only folder nor a link can change where a
// later entry goes.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zeq {

struct ExtractOptions;
struct FileEntry;

inline constexpr uint8_t kCreatorUnix = 3;

// The Unix view of a file entry, taken before its attributes are normalized.
struct UnixEntry {
  bool fromUnix = false;  // made on Unix and this system keeps Unix modes
  bool link = false;      // a symbolic link: the data is its target
  uint32_t mode = 0;      // permission bits (0777 at most)
};

UnixEntry TakeUnixEntry(const FileEntry& entry);

// A link target is accepted when it is relative and leads inside the
// destination: every '..' must climb out of a real folder, never out of a
// link (whose real place may lie elsewhere). `linkName` is the link's own
// name relative to the destination ('\' or '/'); `isLink` tells whether a
// name relative to the destination is, or will be, a symbolic link.
template <typename IsLink>
bool LinkTargetStaysInside(const std::string& linkName, const std::string& target,
                           const IsLink& isLink);

class UnixEntries {
 public:
  // A link target is at most this long.
  static constexpr uint32_t kMaxTarget = 4095;

  void ApplyFileMode(const char* name, const char16_t* wide, uint32_t mode);
  void AddFolder(const char* name, const char16_t* wide, uint32_t mode);
  // `relative` is the entry's name inside the destination, `name` the path
  // to create.
  void AddLink(const char* relative, const char* name, std::string target);
  // Creates the links (skipping, with a line each and Warning, those that
  // lead outside), then gives the folders their modes, deepest first.
  void Finish(const ExtractOptions& options, const char* archiveName);

 private:
  struct Folder {
    std::string name;
    std::u16string wide;
    uint32_t mode;
  };
  struct Link {
    std::string relative;  // '/' separators
    std::string name;
    std::string target;
  };
  bool IsLinkName(const std::string& relative, const std::string& prefix) const;

  std::vector<Folder> folders_;
  std::vector<Link> links_;
  std::set<std::string> linkNames_;
};

template <typename IsLink>
bool LinkTargetStaysInside(const std::string& linkName, const std::string& target,
                           const IsLink& isLink) {
  if (target.empty() || target[0] == '/' || target.size() > UnixEntries::kMaxTarget ||
      target.find('\0') != std::string::npos) {
    return false;
  }
  std::vector<std::string> place;
  auto take = [&place](const std::string& path, char separator, bool dropLast) -> bool {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = path.find(separator, start);
      if (end == std::string::npos) end = path.size();
      parts.push_back(path.substr(start, end - start));
      start = end + 1;
    }
    if (dropLast && !parts.empty()) parts.pop_back();
    for (const std::string& p : parts) {
      if (p.empty() || p == ".") continue;
      if (p == "..") return false;
      place.push_back(p);
    }
    return true;
  };
  std::string ownName = linkName;
  for (char& c : ownName)
    if (c == '\\') c = '/';
  if (!take(ownName, '/', true)) return false;

  size_t start = 0;
  while (start <= target.size()) {
    size_t end = target.find('/', start);
    if (end == std::string::npos) end = target.size();
    std::string part = target.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      place.push_back(part);
      continue;
    }
    if (place.empty()) return false;
    std::string prefix;
    for (const std::string& p : place) {
      prefix += prefix.empty() ? p : "/" + p;
      if (isLink(prefix)) return false;
    }
    place.pop_back();
  }
  return true;
}

}  // namespace zeq
