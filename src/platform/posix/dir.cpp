// Searches list one folder with opendir/readdir and match the name part of
// the mask the way the Windows search does ('*', '?', and "name.*" also
// finding "name"), case-sensitively as POSIX names are. Entries are examined
// with lstat: a symbolic link is reported as a link, never as its target.
#include "platform/dir.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/posix/native_name.h"

namespace zeq::os {

namespace {

struct Search {
  bool wide = false;   // the wide mask was used: names are reported in UTF-16
  DIR* dir = nullptr;  // none for a search of one exact name
  std::string folder;  // with its trailing '/', or empty for the current folder
  std::string pattern;
};

// Steps over one UTF-8 character (a stray byte counts as one).
const char* NextUtf8(const char* s) {
  ++s;
  while ((static_cast<unsigned char>(*s) & 0xC0) == 0x80) ++s;
  return s;
}

bool MatchPattern(const char* p, const char* n) {
  for (;;) {
    if (*p == 0) return *n == 0;
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == 0) return true;
      for (const char* s = n;; s = NextUtf8(s)) {
        if (MatchPattern(p, s)) return true;
        if (*s == 0) return false;
      }
    }
    if (*n == 0) return std::strcmp(p, ".") == 0 || std::strcmp(p, ".*") == 0;
    if (*p == '?') {
      ++p;
      n = NextUtf8(n);
      continue;
    }
    if (*p != *n) return false;
    ++p, ++n;
  }
}

uint64_t ToFileTime(const struct timespec& ts) {
  constexpr int64_t kEpochDelta = 11644473600LL;
  int64_t ticks = (static_cast<int64_t>(ts.tv_sec) + kEpochDelta) * 10000000 + ts.tv_nsec / 100;
  return ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
}

// False when the entry vanished or cannot be examined.
bool FillEntry(const std::string& path, const char* name, bool wide, FindEntry& entry) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  entry.wideUsed = wide;
  if (wide && !AnsiToWide(name, entry.wideName, sizeof(entry.wideName) / sizeof(char16_t))) {
    errno = ENAMETOOLONG;
    return false;
  }
  size_t length = std::strlen(name);
  if (length >= sizeof(entry.name)) length = sizeof(entry.name) - 1;
  std::memcpy(entry.name, name, length);
  entry.name[length] = 0;
  entry.shortName[0] = 0;
  uint32_t attributes = 0;
  if (S_ISLNK(st.st_mode)) {
    attributes = kAttrReparsePoint;
  } else if (S_ISDIR(st.st_mode)) {
    attributes = kAttrDirectory;
  } else {
    attributes = kAttrArchive;
  }
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  entry.attributes = attributes;
  entry.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  entry.lastWriteTime = ToFileTime(st.st_mtim);
  entry.lastAccessTime = ToFileTime(st.st_atim);
  // No portable birth time: the last change of the content stands in.
  entry.creationTime = entry.lastWriteTime;
  return true;
}

FindResult ReadMatching(Search& search, FindEntry& entry) {
  for (;;) {
    errno = 0;
    struct dirent* d = readdir(search.dir);
    if (d == nullptr) return errno == 0 ? FindResult::NotFound : FindResult::Failed;
    if (!MatchPattern(search.pattern.c_str(), d->d_name)) continue;
    if (FillEntry(search.folder + d->d_name, d->d_name, search.wide, entry))
      return FindResult::Found;
  }
}

bool MissingError(int error) {
  return error == ENOENT || error == ENOTDIR;
}

}  // namespace

FindResult FindFirst(const char* mask, const char16_t* wideMask, FindHandle& handle,
                     FindEntry& entry) {
  handle = kNoFind;
  // The wide mask wins, as with every file call; when it says the same as the
  // narrow one, the narrow one is used so that names are reported with their
  // exact bytes.
  bool useWide = wideMask != nullptr && wideMask[0] != 0;
  if (useWide && mask != nullptr && mask[0] != 0) {
    char16_t converted[1024];
    if (AnsiToWide(mask, converted, 1024) && std::u16string_view(converted) == wideMask)
      useWide = false;
  }
  std::string path = useWide ? NativeName(nullptr, wideMask) : NativeName(mask, nullptr);
  size_t slash = path.rfind('/');
  Search* search = new (std::nothrow) Search;
  if (search == nullptr) return FindResult::Failed;
  search->wide = useWide;
  if (slash == std::string::npos) {
    search->pattern = path;
  } else {
    search->folder = path.substr(0, slash + 1);
    search->pattern = path.substr(slash + 1);
  }
  FindResult result;
  if (search->pattern.empty()) {
    result = FindResult::NotFound;
  } else if (search->pattern.find_first_of("*?") == std::string::npos) {
    if (FillEntry(path, search->pattern.c_str(), useWide, entry)) {
      result = FindResult::Found;
    } else {
      result = MissingError(errno) ? FindResult::NotFound : FindResult::Failed;
    }
  } else {
    search->dir = opendir(search->folder.empty() ? "." : search->folder.c_str());
    if (search->dir == nullptr) {
      result = MissingError(errno) ? FindResult::NotFound : FindResult::Failed;
    } else {
      result = ReadMatching(*search, entry);
    }
  }
  if (result != FindResult::Found) {
    if (search->dir != nullptr) closedir(search->dir);
    delete search;
    return result;
  }
  handle = reinterpret_cast<FindHandle>(search);
  return result;
}

FindResult FindNext(FindHandle handle, FindEntry& entry) {
  if (handle == kNoFind) return FindResult::Failed;
  Search* search = reinterpret_cast<Search*>(handle);
  if (search->dir == nullptr) return FindResult::NotFound;
  return ReadMatching(*search, entry);
}

void FindClose(FindHandle handle) {
  if (handle == kNoFind) return;
  Search* search = reinterpret_cast<Search*>(handle);
  if (search->dir != nullptr) closedir(search->dir);
  delete search;
}

}  // namespace zeq::os
