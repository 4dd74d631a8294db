/*
 * Creates the output file of an entry after settling name clashes. An existing name is first freed
 * if it only matches another file's short alias; otherwise the overwrite mode or the process-wide
 * replace prompt chooses between overwrite, rename, skip and cancel. A path that crosses a link is
 * refused, and a link at the name itself is deleted. A failed create is retried after clearing
 * attributes and creating parent folders; without a file object the name is deleted instead.
 */
#include "extract/output_file.h"

#include <cstring>

#include "base/dir_scan.h"
#include "base/error_state.h"
#include "base/format.h"
#include "base/path.h"
#include "base/text.h"
#include "extract/extract_options.h"
#include "file/disk_file.h"
#include "file/output_names.h"
#include "platform/fs.h"

namespace zeq {

namespace {

ReplacePrompt* gPrompt = nullptr;

constexpr uint32_t kAttrReparsePoint = 0x400;

bool HasWide(const char16_t* wide) {
  return wide != nullptr && wide[0] != 0;
}

// Copies with the name part of `path` replaced by `part`; false when it
// does not fit.
bool ReplaceNamePart(const char* path, const char* part, char* out) {
  size_t folder = static_cast<size_t>(NamePart(path) - path);
  size_t length = TextLength(part);
  if (folder + length >= kPathSize) return false;
  std::memmove(out, path, folder);
  std::memcpy(out + folder, part, length + 1);
  return true;
}

// An existing link of the output's name is removed rather than written
// through.
void RemoveLinkInTheWay(const char* name, const char16_t* wide) {
  uint32_t a = GetAttributesByName(name, wide);
  if (a != kInvalidAttributes && (a & kAttrReparsePoint) != 0 && !IsFolderAttribute(a)) {
    DeleteByName(name, wide);
  }
}

}  // namespace

void SetReplacePrompt(ReplacePrompt* prompt) {
  gPrompt = prompt;
}

ReplacePrompt* CurrentReplacePrompt() {
  return gPrompt;
}

bool CreateOutputFile(const ExtractOptions&, DiskFile* file, char* name, uint32_t dosTime,
                      int64_t size, bool& skipped, int32_t mode, char16_t* wide) {
  skipped = false;
  bool shortNameTried = false;
  // This is a loop because a rename answer yields a new name that may exist too.
  while (NameExists(name, wide)) {
    if (!shortNameTried) {
      shortNameTried = true;
      // Freeing a short alias is tried only once; on success the same name is checked again.
      if (FreeShortName(name, wide)) continue;
    }
    if (mode == kOverwriteNone) {
      skipped = true;
      return false;
    }
    if (mode == kOverwriteAll) break;
    char answer[kPathSize];
    CopyTextN(answer, name, kPathSize - 1);
    answer[kPathSize - 1] = '\0';
    char letter = kReplaceNotShown;
    if (gPrompt != nullptr) letter = gPrompt->AskReplace(answer, sizeof answer, size, dosTime);
    if (letter == kReplaceYes) break;
    if (letter == kReplaceRename) {
      // An answer with no folder part keeps the original folder and replaces only the name part,
      // while an answer that has a folder is taken as the whole path.
      if (NamePart(answer) == answer) {
        char renamed[kPathSize];
        if (!ReplaceNamePart(name, answer, renamed)) {
          skipped = true;
          return false;
        }
        CopyText(name, renamed);
      } else {
        CopyText(name, answer);
      }
      // The wide name no longer matches the renamed narrow name, so it is cleared and only the
      // narrow name is used.
      if (wide != nullptr) wide[0] = 0;
      continue;
    }
    if (letter == kReplaceCancel) AbortWithCode(ExitCode::Cancelled);
    // No, or no answer at all: the file is left out.
    skipped = true;
    return false;
  }
  const char16_t* useWide = HasWide(wide) ? wide : nullptr;
  // Outputs are never written through a link on the way.
  if (os::PathCrossesLink(name, useWide)) return false;
  RemoveLinkInTheWay(name, useWide);
  if (file != nullptr && file->Create(name, useWide)) return true;
  ClearAttributes(name, useWide);
  CreateParentFolders(name, useWide, true);
  // This is checked again because the parent folders created just above change what the path runs
  // through.
  if (os::PathCrossesLink(name, useWide)) return false;
  if (file != nullptr) return file->Create(name, useWide);
  // With no file object, success means only that the existing name was deleted.
  return DeleteByName(name, useWide);
}

bool FreeShortName(const char* name, const char16_t* wide) {
  FoundFile found;
  if (!FindOneFile(name, wide, found)) return false;
  if (found.name[0] == '\0' || found.shortName[0] == '\0') return false;
  const char* foundPart = NamePart(found.name);
  // A file is freed only when its short alias differs from its long name and equals the wanted
  // name part.
  if (CompareNoCase(foundPart, found.shortName) == 0) return false;
  if (CompareNoCase(NamePart(name), found.shortName) != 0) return false;

  char temporary[kPathSize];
  bool haveTemporary = false;
  // Tries the candidates rtmp0, rtmp123 and so on up to rtmp9963, 82 of them in all.
  for (int n = 0; n < 10000; n += 123) {
    char part[32];
    FormatText(part, sizeof part, "rtmp%d", n);
    if (!ReplaceNamePart(name, part, temporary)) return false;
    if (!NameExists(temporary, nullptr)) {
      haveTemporary = true;
      break;
    }
  }
  if (!haveTemporary) return false;
  char longPath[kPathSize];
  if (!ReplaceNamePart(name, foundPart, longPath)) return false;
  if (!os::RenamePath(longPath, nullptr, temporary, nullptr)) return false;

  DiskFile placeholder;
  // The placeholder holds the wanted name while the long-named file is renamed back, so that file
  // must take a different alias.
  bool created = !NameExists(name, wide) && placeholder.Create(name, wide);
  // The long-named file comes back with a new alias: its old one is taken.
  os::RenamePath(temporary, nullptr, longPath, nullptr);
  // Deleting the placeholder leaves the wanted name free for the output.
  if (created) placeholder.Delete();
  return true;
}

}  // namespace zeq
