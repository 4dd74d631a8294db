/*
 * Name-based file-system helpers for extraction outputs. Each passes the wide name to the os layer
 * only when it is non-empty, and otherwise the narrow name alone. CreateFolder checks the path for
 * links before creating anything. CreateParentFolders builds a path by creating each prefix that
 * ends at a separator, from the root outward. Attribute reads map the os layer's no-attributes
 * value to kInvalidAttributes, which NameExists and SetFolderTimes test against.
 */
#include "file/output_names.h"

#include "base/charset.h"
#include "base/lead_bytes.h"
#include "base/path.h"
#include "platform/file.h"
#include "platform/fs.h"

namespace zeq {

namespace {

// An empty wide name counts as absent, so callers fall back to the narrow name.
bool HasWide(const char16_t* wide) {
  return wide != nullptr && wide[0] != 0;
}

}  // namespace

int32_t CreateFolder(const char* name, const char16_t* wide, uint32_t attributes) {
  // The link check runs first, so a path through a link fails without creating anything.
  if (os::PathCrossesLink(name, HasWide(wide) ? wide : nullptr)) return kFolderFailed;
  switch (os::CreateFolder(name, HasWide(wide) ? wide : nullptr)) {
    case os::FolderResult::Created:
      // Attributes are applied only to a folder this call reports as created.
      SetAttributesByName(name, wide, attributes);
      return kFolderCreated;
    case os::FolderResult::PathMissing:
      return kFolderPathMissing;
    default:
      return kFolderFailed;
  }
}

void CreateParentFolders(const char* name, const char16_t* wide, bool skipLast) {
  if (HasWide(wide)) {
    char16_t prefix[kPathSize];
    char narrow[kPathSize];
    size_t i = 0;
    // At a separator, prefix holds exactly the characters before it, because prefix[i] is written
    // after the check. For "a\b\c" the loop creates "a", then "a\b".
    for (; wide[i] != 0 && i < kPathSize - 1; ++i) {
      if (IsPathSeparator(wide[i])) {
        prefix[i] = 0;
        // A failed conversion leaves an empty narrow name, and the non-empty wide prefix is passed
        // along with it.
        if (!WideToAnsi(prefix, narrow, sizeof narrow)) narrow[0] = '\0';
        CreateFolder(narrow, prefix, 0);
      }
      prefix[i] = wide[i];
    }
    // Without skipLast the whole path is created as well, unless it ends in a separator; in that
    // case the loop already created it. For "a\b\c" this adds "a\b\c".
    if (!skipLast && i > 0 && !IsPathSeparator(wide[i - 1])) {
      prefix[i] = 0;
      if (!WideToAnsi(prefix, narrow, sizeof narrow)) narrow[0] = '\0';
      CreateFolder(narrow, prefix, 0);
    }
    return;
  }
  char prefix[kPathSize];
  const char* p = name;
  const char* last = name;
  // Advances a character at a time through NextChar, so separators are tested only at character
  // starts. `last` keeps the previous character's start for the trailing-separator test.
  while (*p != '\0' && static_cast<size_t>(p - name) < kPathSize - 1) {
    if (IsPathSeparator(*p)) {
      size_t length = static_cast<size_t>(p - name);
      for (size_t k = 0; k < length; ++k) prefix[k] = name[k];
      prefix[length] = '\0';
      CreateFolder(prefix, nullptr, 0);
    }
    last = p;
    p = NextChar(p);
  }
  if (!skipLast && p != name && !IsPathSeparator(*last)) {
    size_t length = static_cast<size_t>(p - name);
    for (size_t k = 0; k < length; ++k) prefix[k] = name[k];
    prefix[length] = '\0';
    CreateFolder(prefix, nullptr, 0);
  }
}

bool NameExists(const char* name, const char16_t* wide) {
  return GetAttributesByName(name, wide) != kInvalidAttributes;
}

uint32_t GetAttributesByName(const char* name, const char16_t* wide) {
  uint32_t a = os::GetAttributes(name, HasWide(wide) ? wide : nullptr);
  return a == os::kNoAttributes ? kInvalidAttributes : a;
}

bool SetAttributesByName(const char* name, const char16_t* wide, uint32_t attributes) {
  return os::SetAttributes(name, HasWide(wide) ? wide : nullptr, attributes);
}

bool DeleteByName(const char* name, const char16_t* wide) {
  return os::RemoveFile(name, HasWide(wide) ? wide : nullptr);
}

const uint64_t* FileTimeToSet(const TimeFields* fields, uint64_t& storage) {
  // A year of 0 marks an unset record, and a converted time of 0 also yields null, so that time is
  // passed to SetPathTimes as null.
  if (fields == nullptr || fields->year == 0) return nullptr;
  storage = FieldsToFileTime(*fields);
  return storage != 0 ? &storage : nullptr;
}

void SetFolderTimes(const char* name, const char16_t* wide, const TimeFields* modification,
                    const TimeFields* creation, const TimeFields* access) {
  uint64_t m, c, a;
  const uint64_t* mp = FileTimeToSet(modification, m);
  const uint64_t* cp = FileTimeToSet(creation, c);
  const uint64_t* ap = FileTimeToSet(access, a);
  // With nothing to set, the folder is not looked up at all.
  if (mp == nullptr && cp == nullptr && ap == nullptr) return;
  uint32_t attributes = GetAttributesByName(name, wide);
  // The read-only bit (0x01) is cleared only when the folder exists and has it. It is restored
  // only when clearing succeeded.
  bool lifted = attributes != kInvalidAttributes && (attributes & 0x01) != 0 &&
                SetAttributesByName(name, wide, 0);
  // SetPathTimes takes creation, access, modification, in a different order from this function's
  // parameters.
  os::SetPathTimes(name, HasWide(wide) ? wide : nullptr, cp, ap, mp);
  if (lifted) SetAttributesByName(name, wide, attributes);
}

}  // namespace zeq
