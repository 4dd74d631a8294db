/*
 * Gathers Unix modes and symbolic links during extraction and applies them at the end.
 * TakeUnixEntry decides from an entry's creator and attribute type bits whether it carries a mode.
 * UnixEntries queues folders and links. Finish checks each link target with LinkTargetStaysInside,
 * counting both queued links and links already on disk, then creates the links, sets folder modes
 * in reverse order and empties every list.
 */
#include "extract/unix_entries.h"

#include "archive/block_format.h"
#include "base/error_state.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/text.h"
#include "extract/extract_options.h"
#include "extract/output_file.h"
#include "file/output_names.h"
#include "platform/fs.h"
#include "platform/unix_entries.h"

namespace zeq {

namespace {

constexpr uint32_t kTypeMask = 0xF000;
constexpr uint32_t kTypeLink = 0xA000;
constexpr uint32_t kPermissionMask = 0777;

}  // namespace

UnixEntry TakeUnixEntry(const FileEntry& entry) {
  UnixEntry u;
  // Without a file type the field is no mode at all: better no mode than a
  // file nobody can read.
  if (entry.creatorOs != kCreatorUnix || (entry.attributes & kTypeMask) == 0 ||
      !os::HasUnixEntries()) {
    return u;
  }
  u.fromUnix = true;
  // A folder never counts as a link, whatever its type bits say.
  u.link = !entry.IsFolder() && (entry.attributes & kTypeMask) == kTypeLink;
  // Only the rwx bits for owner, group and others are kept; the higher mode bits are dropped.
  u.mode = entry.attributes & kPermissionMask;
  return u;
}

void UnixEntries::ApplyFileMode(const char* name, const char16_t* wide, uint32_t mode) {
  os::SetUnixPermissions(name, wide, mode);
}

void UnixEntries::AddFolder(const char* name, const char16_t* wide, uint32_t mode) {
  // A null wide name is stored as empty so it can later be passed as c_str().
  folders_.push_back({name, wide != nullptr ? wide : u"", mode});
}

void UnixEntries::AddLink(const char* relative, const char* name, std::string target) {
  std::string r = relative;
  // '/' separators so the name matches the paths LinkTargetStaysInside joins with '/'.
  ToSlashes(r.data());
  linkNames_.insert(r);
  links_.push_back({r, name, std::move(target)});
}

bool UnixEntries::IsLinkName(const std::string& relative, const std::string& prefix) const {
  // A name counts when it is queued in this run or is already a link on disk under the
  // destination.
  return linkNames_.count(relative) != 0 ||
         os::IsSymbolicLink((prefix + relative).c_str(), nullptr);
}

void UnixEntries::Finish(const ExtractOptions& options, const char* archiveName) {
  for (Link& link : links_) {
    // `name` ends with `relative`; the rest is the destination. "/out/a/l" with "a/l" gives
    // "/out/".
    const std::string prefix = link.name.substr(0, link.name.size() - link.relative.size());
    auto isLink = [this, &prefix](const std::string& relative) {
      return IsLinkName(relative, prefix);
    };
    if (!LinkTargetStaysInside(link.relative, link.target, isLink)) {
      ReportError(archiveName, LoadMessage(kMsgLinkOutside), link.relative.c_str(),
                  link.target.c_str());
      RecordExitCode(ExitCode::Warning);
      continue;
    }
    char name[kPathSize];
    // A writable copy, because CreateOutputFile may rename it in place.
    CopyTextN(name, link.name.c_str(), kPathSize - 1);
    name[kPathSize - 1] = '\0';
    // A link whose own path passes through a link is not created.
    if (os::PathCrossesLink(name, nullptr)) {
      ReportError(archiveName, LoadMessage(kMsgLinkNotCreated), link.relative.c_str());
      RecordExitCode(ExitCode::Warning);
      continue;
    }
    std::string existing;
    // An existing link with the same target is left alone, so extracting again does not ask to
    // replace it.
    if (os::ReadSymbolicLink(name, nullptr, existing) && existing == link.target) continue;
    if (NameExists(name, nullptr)) {
      bool skipped = false;
      // Called without a file, so it only frees the name; time and size are 0.
      if (!CreateOutputFile(options, nullptr, name, 0, 0, skipped, options.overwriteMode,
                            nullptr)) {
        if (skipped) continue;
      }
    }
    if (!os::MakeSymbolicLink(link.target.c_str(), name, nullptr)) {
      ReportError(archiveName, LoadMessage(kMsgLinkNotCreated), link.relative.c_str());
      RecordExitCode(ExitCode::CreateFailed);
    }
  }
  // Children before their parents: a folder without write permission must
  // not keep anything out of itself.
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    os::SetUnixPermissions(it->name.c_str(), it->wide.c_str(), it->mode);
  }
  // Emptied so that a following Finish starts with nothing queued.
  links_.clear();
  linkNames_.clear();
  folders_.clear();
}

}  // namespace zeq
