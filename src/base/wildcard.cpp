/*
 * Matches '*' and '?' masks against names and decides which archived paths a mask selects.
 * MatchWildcard upper-cases both texts through UpperCopy unless case matters. MatchFrom then walks
 * mask and name together, recursing at a '*' to try later positions of the name. MatchFileMask
 * first tries folder-style matches on the whole path and only then compares name parts with
 * MatchWildcard.
 */
#include "base/wildcard.h"

#include <cstring>

#include "base/dyn_array.h"
#include "base/lead_bytes.h"
#include "base/path.h"
#include "base/text.h"
#include "platform/charset.h"

namespace zeq {

namespace {

// The mask is walked byte by byte; the name steps by whole characters where
// '?' takes one and where '*' tries positions, so '?' stands for one
// multi-byte character too.
bool MatchFrom(const LeadByteTable& table, const char* mask, const char* name, bool caseSensitive) {
  for (;;) {
    char m = *mask++;
    if (m == 0) return *name == 0;
    if (m == '*') break;
    if (m == '?') {
      if (*name == 0) return false;
      name = NextChar(table, name);
      continue;
    }
    if (m == *name) {
      ++name;
      continue;
    }
    // A '.' facing the end of the name is skipped, so "name." matches "name", and in "name.*" the
    // '*' that follows matches nothing.
    if (m == '.' && *name == 0) return MatchFrom(table, mask, name, caseSensitive);
    return false;
  }
  // The mask now points behind its '*'.
  if (*mask == 0) return true;
  // After "*.", a name with no dot or with a trailing dot matches. With one dot and no further
  // wildcards, only the extensions are compared. So "*.txt" against "a.b.txt" falls to the scan
  // that starts at the first dot.
  if (*mask == '.') {
    if (mask[1] == '*' && mask[2] == 0) return true;
    const char* dot = std::strchr(name, '.');
    if (mask[1] == 0) return dot == nullptr || dot[1] == 0;
    if (dot != nullptr && std::strpbrk(mask, "*?") == nullptr &&
        std::strchr(dot + 1, '.') == nullptr) {
      int diff = caseSensitive ? CompareExact(mask + 1, dot + 1) : CompareNoCase(mask + 1, dot + 1);
      return diff == 0;
    }
    if (dot != nullptr) name = dot;
  }
  // Backtracking: each position, stepping by whole characters, is tried as the start of what
  // follows the '*'.
  for (const char* p = name; *p != 0; p = NextChar(table, p)) {
    if (MatchFrom(table, mask, p, caseSensitive)) return true;
  }
  return false;
}

// An upper-cased copy, in a local buffer when it fits.
class UpperCopy {
 public:
  explicit UpperCopy(const char* s) {
    size_t length = std::strlen(s);
    char* target = local_;
    // A text that does not fit the local buffer together with its terminator goes to the heap
    // array.
    if (length >= sizeof(local_)) {
      heap_.SetCount(static_cast<int32_t>(length + 1));
      target = heap_.Items();
    }
    std::memcpy(target, s, length + 1);
    os::UpperAnsiInPlace(target);
    text_ = target;
  }
  const char* Text() const { return text_; }

 private:
  char local_[kPathSize];
  DynArray<char> heap_;
  const char* text_;
};

}  // namespace

bool MatchWildcard(const char* mask, const char* name, bool caseSensitive) {
  const LeadByteTable& table = ProcessLeadBytes();
  if (caseSensitive) return MatchFrom(table, mask, name, true);
  UpperCopy upperMask(mask), upperName(name);
  return MatchFrom(table, upperMask.Text(), upperName.Text(), false);
}

bool MatchFileMask(const char* mask, const char* name) {
  size_t maskLength = std::strlen(mask);
  // A mask naming the path or one of its leading folders selects it: mask "docs" takes "docs" and
  // "docs/a.txt" but not "docsx".
  if (CompareNoCaseN(name, mask, maskLength) == 0 && strnlen(name, maskLength) == maskLength &&
      (name[maskLength] == 0 || IsPathSeparator(name[maskLength])))
    return true;
  char maskFolder[kPathSize], nameFolder[kPathSize];
  FolderPart(mask, maskFolder);
  FolderPart(name, nameFolder);
  if (CompareNoCase(mask, nameFolder) == 0) return true;
  // Wildcards in the folder part make the whole path a single wildcard match.
  if (HasWildcards(maskFolder, nullptr)) return MatchWildcard(mask, name, false);
  if (HasWildcards(mask, nullptr)) {
    size_t folderLength = std::strlen(maskFolder);
    if (folderLength != 0 && CompareNoCaseN(nameFolder, maskFolder, folderLength) != 0)
      return false;
  } else if (CompareNoCase(maskFolder, nameFolder) != 0) {
    return false;
  }
  const char* namePart = NamePart(name);
  // Names starting with "__zeq_", in any case, are passed over here.
  if (CompareNoCaseN(namePart, "__zeq_", 6) == 0) return false;
  return MatchWildcard(NamePart(mask), namePart, false);
}

}  // namespace zeq
