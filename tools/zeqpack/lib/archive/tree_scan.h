// Collects the files and folders to archive from the paths named on the
// command line, folders recursively, in a stable order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeq {

struct TreeItem {
  std::string sourcePath;   // as the file system knows it
  std::string archiveName;  // UTF-8, '\' separators, relative
  bool isFolder = false;
  uint64_t size = 0;
  uint32_t attributes = 0;  // Windows attribute bits
  // Unix file type and permission bits (0: not known, Windows attributes
  // are recorded); a symbolic link has its target here.
  uint32_t unixMode = 0;
  std::string linkTarget;
  // UTC, 100 ns since 1601; 0 when unknown.
  uint64_t modificationTime = 0;
  uint64_t creationTime = 0;
  uint64_t accessTime = 0;
};

struct SkippedPath {
  std::string path;
  std::string reason;
};

struct ScanReport {
  std::vector<SkippedPath> skipped;  // devices, sockets, unreadable entries
  std::vector<std::string> missing;  // named paths that do not exist
};

// A path that is a folder adds the folder under its own name and everything
// inside it; a path ending in "/." (or "." itself) adds only what is inside.
// Returns false when a named path does not exist (report.missing names them).
bool ScanTree(const std::vector<std::string>& paths, std::vector<TreeItem>& items,
              ScanReport& report);

}  // namespace zeq
