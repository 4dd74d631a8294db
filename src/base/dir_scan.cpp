/*
 * Turns platform find results into FoundFile records. Each record gets a full path made from the
 * mask's folder part and the found name, both narrow and wide, plus converted times. DirScanner
 * keeps the mask and an open search handle between calls. SetScanMask must come first; each
 * NextFound then either opens the search or continues it, skipping dot entries and names too long
 * for the record. FindOneFile does a single lookup with its own short-lived handle.
 */
#include "base/dir_scan.h"

#include <cstring>

#include "base/charset.h"
#include "base/path.h"
#include "base/text.h"

namespace zeq {

namespace {

// Matches the 1024-unit name arrays of FoundFile and of the scanner's masks.
constexpr size_t kNameSize = 1024;

// Keeps everything of the mask before the point NamePart returns and appends the found name. A
// 5-unit folder part plus a 5-unit name gives 10 units and fits. A total of 1024 fails, because
// the terminator needs one more slot.
template <typename Char>
bool JoinName(const Char* mask, const Char* found, Char* out) {
  size_t folder = static_cast<size_t>(NamePart(mask) - mask);
  size_t length = 0;
  while (found[length] != 0) ++length;
  if (folder + length >= kNameSize) return false;
  std::memcpy(out, mask, folder * sizeof(Char));
  std::memcpy(out + folder, found, (length + 1) * sizeof(Char));
  return true;
}

// Fills the record from one search result; false when the full name does
// not fit or cannot be converted.
bool FillFound(const char* mask, const char16_t* wideMask, const os::FindEntry& entry,
               FoundFile& found) {
  // The system gave a wide name, so the wide path is built first and the narrow one is derived
  // from it. A wide mask is made from the narrow one when it is missing.
  if (entry.wideUsed) {
    char16_t converted[kNameSize];
    if (wideMask == nullptr || wideMask[0] == 0) {
      if (!AnsiToWide(mask, converted, kNameSize)) return false;
      wideMask = converted;
    }
    if (!JoinName(wideMask, entry.wideName, found.wideName)) return false;
    if (!WideToAnsi(found.wideName, found.name, kNameSize)) return false;
    // A plain-ASCII wide name is cleared, so wideName is filled only for names that need it.
    if (IsPlainAscii(found.wideName)) found.wideName[0] = 0;
  } else {
    char converted[kNameSize];
    if (mask == nullptr || mask[0] == 0) {
      if (!WideToAnsi(wideMask, converted, kNameSize)) return false;
      mask = converted;
    }
    if (!JoinName(mask, entry.name, found.name)) return false;
    if (IsPlainAscii(found.name) || !AnsiToWide(found.name, found.wideName, kNameSize))
      found.wideName[0] = 0;
  }
  found.size = entry.size;
  found.attributes = entry.attributes;
  // The copy is bounded by the entry buffer's size minus one, so the stored short name always ends
  // with a NUL.
  size_t shortLength = strnlen(entry.shortName, sizeof(entry.shortName) - 1);
  std::memcpy(found.shortName, entry.shortName, shortLength);
  found.shortName[shortLength] = 0;
  found.rawCreationTime = entry.creationTime;
  found.rawLastAccessTime = entry.lastAccessTime;
  found.rawLastWriteTime = entry.lastWriteTime;
  // A failed conversion leaves the fields untouched, so values already in `found` stay.
  FileTimeToFields(entry.creationTime, found.creationTime);
  FileTimeToFields(entry.lastAccessTime, found.lastAccessTime);
  FileTimeToFields(entry.lastWriteTime, found.lastWriteTime);
  // The DOS time comes from the local last-write fields, with any odd second rounded down.
  found.dosTime = FieldsToDos(found.lastWriteTime);
  // An attribute value with all bits set is never treated as a folder.
  found.isFolder = found.attributes != 0xFFFFFFFFu && (found.attributes & os::kAttrDirectory) != 0;
  return true;
}

// Uses the wide name whenever the entry filled it, and otherwise compares the narrow name exactly.
bool IsDotEntry(const os::FindEntry& entry) {
  if (entry.wideUsed) {
    const char16_t* n = entry.wideName;
    return n[0] == u'.' && (n[1] == 0 || (n[1] == u'.' && n[2] == 0));
  }
  return CompareExact(entry.name, ".") == 0 || CompareExact(entry.name, "..") == 0;
}

}  // namespace

// Starts with no search handle and an empty mask, so NextFound returns false until SetScanMask is
// called.
DirScanner::DirScanner() : firstStep_(true), handle_(os::kNoFind) {
  mask_[0] = 0;
  wideMask_[0] = 0;
}

DirScanner::~DirScanner() {
  os::FindClose(handle_);
}

void DirScanner::SetScanMask(const char* mask, const char16_t* wideMask) {
  // A search still open belongs to the old mask.
  os::FindClose(handle_);
  handle_ = os::kNoFind;
  // Masks longer than 1023 characters are cut to fit with their terminator.
  size_t length = strnlen(mask, kNameSize - 1);
  std::memcpy(mask_, mask, length);
  mask_[length] = 0;
  wideMask_[0] = 0;
  // A given wide mask is copied. Otherwise one is converted from the narrow mask, and a failed
  // conversion leaves it empty.
  if (wideMask != nullptr && wideMask[0] != 0) {
    CopyWideN(wideMask_, wideMask, kNameSize - 1);
    wideMask_[kNameSize - 1] = 0;
  } else if (!AnsiToWide(mask_, wideMask_, kNameSize)) {
    wideMask_[0] = 0;
  }
  // The next NextFound will call FindFirst instead of FindNext.
  firstStep_ = true;
}

bool DirScanner::NextFound(FoundFile& found) {
  found.searchError = false;
  // An empty mask means no search, and it is not counted as an error.
  if (mask_[0] == 0) return false;
  bool passedOver = false;
  for (;;) {
    os::FindEntry entry;
    os::FindResult result;
    if (firstStep_) {
      result = os::FindFirst(mask_, wideMask_, handle_, entry);
      // While FindFirst finds nothing, firstStep_ stays set, so a later call tries FindFirst
      // again.
      if (result == os::FindResult::Found) firstStep_ = false;
    } else {
      if (handle_ == os::kNoFind) return false;
      result = os::FindNext(handle_, entry);
    }
    if (result != os::FindResult::Found) {
      // A normal end counts as an error only if this call skipped an overlong name before reaching
      // it.
      found.searchError = passedOver || result == os::FindResult::Failed;
      return false;
    }
    // Dot entries are skipped without marking anything.
    if (IsDotEntry(entry)) continue;
    if (FillFound(mask_, wideMask_, entry, found)) return true;
    // A name too long for the record is passed over, never cut short.
    passedOver = true;
  }
}

// One FindFirst whose handle is closed at once. Unlike NextFound, a name that FillFound cannot fit
// is reported as a search error instead of being skipped.
bool FindOneFile(const char* name, const char16_t* wide, FoundFile& found) {
  found.searchError = false;
  if (HasWildcards(name, wide)) return false;
  os::FindEntry entry;
  os::FindHandle handle;
  os::FindResult result = os::FindFirst(name, wide, handle, entry);
  os::FindClose(handle);
  if (result != os::FindResult::Found) {
    found.searchError = result == os::FindResult::Failed;
    return false;
  }
  if (!FillFound(name, wide, entry, found)) {
    found.searchError = true;
    return false;
  }
  return true;
}

}  // namespace zeq
