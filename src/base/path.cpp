/*
 * Locates the folder, name and extension parts of narrow and wide paths, and rewrites separators.
 * Narrow paths are stepped with NextChar over the process lead-byte table, so a trail byte equal
 * to a separator or '.' is not mistaken for one. Wide paths are stepped one unit at a time. Copies
 * go through CopyCut, which always terminates and cuts to the buffer.
 */
#include "base/path.h"

#include <cstring>

#include "base/charset.h"
#include "base/lead_bytes.h"
#include "base/text.h"

namespace zeq {

namespace {

void CopyCut(char* out, size_t outSize, const char* from, size_t length) {
  if (outSize == 0) return;
  if (length > outSize - 1) length = outSize - 1;
  std::memcpy(out, from, length);
  out[length] = 0;
}

// Character by character, so that a trail byte equal to `from` in a
// double-byte code page stays as it is.
void ReplaceSeparator(char* path, char from, char to) {
  const LeadByteTable& table = ProcessLeadBytes();
  for (char* p = path; *p != 0; p = NextChar(table, p)) {
    if (*p == from) *p = to;
  }
}

}  // namespace

char* NamePart(const char* path) {
  const LeadByteTable& table = ProcessLeadBytes();
  const char* name = path;
  for (const char* p = path; *p != 0; p = NextChar(table, p)) {
    if (IsPathSeparator(*p)) name = p + 1;
  }
  // The drive colon is taken only when the first byte is a single-byte character, so a lead byte
  // followed by a ':' trail byte is not read as a drive prefix.
  if (name == path && path[0] != 0 && table.length[static_cast<unsigned char>(path[0])] == 1 &&
      path[1] == ':')
    name = path + 2;
  return const_cast<char*>(name);
}

char16_t* NamePart(const char16_t* path) {
  const char16_t* name = path;
  for (const char16_t* p = path; *p != 0; ++p) {
    if (IsPathSeparator(*p)) name = p + 1;
  }
  if (name == path && path[0] != 0 && path[1] == u':') name = path + 2;
  return const_cast<char16_t*>(name);
}

char* LastCharacter(const char* s) {
  const LeadByteTable& table = ProcessLeadBytes();
  const char* last = s;
  for (const char* p = s; *p != 0; p = NextChar(table, p)) last = p;
  return const_cast<char*>(last);
}

char* ExtensionPart(const char* path) {
  return FindLastCharDbcs(NamePart(path), '.');
}

bool HasExtension(const char* path, const char* extension) {
  const char* dot = ExtensionPart(path);
  return dot != nullptr && CompareNoCase(dot + 1, extension) == 0;
}

bool HasWildcards(const char* name, const char16_t* wide) {
  if (wide != nullptr && wide[0] != 0) return FindWideOfSet(wide, u"*?") != nullptr;
  return name != nullptr && FindByteOfSet(name, "*?") != nullptr;
}

void FolderPart(const char* path, char* out, size_t outSize) {
  CopyCut(out, outSize, path, static_cast<size_t>(NamePart(path) - path));
}

void CutNamePart(char* path) {
  char* name = NamePart(path);
  ptrdiff_t offset = name - path;
  // A separator stands before the name when offset is at least 2, and it is removed unless it is
  // the root's. For "C:\dir\f" the offset is 7, giving "C:\dir". For "C:\f" the offset is 3 and
  // path[1] is ':', so only the name goes and "C:\" stays. For "\f" the offset is 1, leaving "\".
  if (offset >= 2 && (path[1] != ':' || offset >= 4)) {
    name[-1] = 0;
  } else {
    *name = 0;
  }
}

void ToBackslashes(char* path, char* out, size_t outSize) {
  char* target = path;
  // When out is the same buffer as path, the rewrite happens in place with no length check.
  if (out != nullptr && out != path) {
    if (outSize == 0) return;
    size_t length = std::strlen(path);
    if (length >= outSize) {
      out[0] = 0;
      return;
    }
    std::memcpy(out, path, length + 1);
    target = out;
  }
  ReplaceSeparator(target, '/', '\\');
}

void ToSlashes(char* path) {
  ReplaceSeparator(path, '\\', '/');
}

bool IsDriveLetterPath(const char* path) {
  if (path[0] == 0) return false;
  uint8_t upper = UpperOemChar(static_cast<uint8_t>(path[0]));
  return upper >= 'A' && upper <= 'Z' && path[1] == ':';
}

void PathRoot(const char* path, char* out, size_t outSize) {
  if (outSize == 0) return;
  out[0] = 0;
  if (IsDriveLetterPath(path)) {
    const char root[4] = {path[0], ':', '\\', 0};
    CopyCut(out, outSize, root, 3);
    return;
  }
  if (path[0] != '\\' || path[1] != '\\') return;
  const char* server = path + 2;
  const char* afterServer = FindCharDbcs(server, '\\');
  if (afterServer == nullptr) return;
  const char* afterShare = FindCharDbcs(afterServer + 1, '\\');
  // Without a '\' after the share, the whole path is the root. Otherwise the root runs through
  // that separator, so "\\srv\sh\a" gives "\\srv\sh\".
  size_t length =
      afterShare != nullptr ? static_cast<size_t>(afterShare + 1 - path) : std::strlen(path);
  CopyCut(out, outSize, path, length);
}

uint32_t SplitVersionSuffix(char* name, char16_t* wide, bool cut) {
  uint32_t version = 0;
  char* semicolon = FindLastCharDbcs(name, ';');
  if (semicolon != nullptr) {
    // ParseDecimal stops at the first non-digit, so "a.txt;12x" gives 12. A ';' with no digits
    // gives 0, which lets the wide name be consulted.
    version = ParseDecimal(semicolon + 1);
    if (cut) *semicolon = 0;
  }
  if (wide != nullptr) {
    char16_t* wideSemicolon = FindLastWide(wide, u';');
    if (wideSemicolon != nullptr) {
      if (version == 0) version = ParseDecimal(wideSemicolon + 1);
      if (cut) *wideSemicolon = 0;
    }
  }
  return version;
}

}  // namespace zeq
