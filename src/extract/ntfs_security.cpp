/*
 * Applies an "ACL" sub-block's security descriptor to the file extracted before it. The data is
 * read, its self-relative layout is checked so that every owner, group and list offset lies within
 * the bytes read, and only then is it handed to the system. Privileges are requested once per
 * process, and the two flags record that attempt and whether the security privilege was granted,
 * which adds the system list to what is applied. Off NTFS the data is read but not applied.
 */
#include "extract/ntfs_security.h"

#include "archive/archive_reader.h"
#include "archive/comment_reader.h"
#include "base/byte_order.h"
#include "base/dyn_array.h"
#include "base/error_state.h"
#include "platform/file_metadata.h"

namespace zeq {

namespace {

bool gPrivilegesTried = false;
bool gSecurityPrivilegeHeld = false;

// The self-relative layout: revision, padding, control, then the offsets of
// owner, group, system list and discretionary list.
constexpr size_t kDescriptorHeader = 20;
constexpr uint16_t kSelfRelative = 0x8000;
constexpr uint16_t kDaclPresent = 0x0004;
constexpr uint16_t kSaclPresent = 0x0010;
constexpr size_t kSidHeader = 8;
constexpr size_t kAclHeader = 8;

bool SidFits(const uint8_t* data, size_t size, uint32_t at) {
  // Offset zero means the owner or group is absent, which is allowed.
  if (at == 0) return true;
  // Comparing `at` with `size` first keeps `size - at` from wrapping.
  if (at > size || size - at < kSidHeader) return false;
  // A SID is an 8-byte header plus 4 bytes per sub-authority, counted by its second byte: a count
  // of 5 needs 28 bytes from `at`.
  size_t length = kSidHeader + 4 * size_t{data[at + 1]};
  return size - at >= length;
}

bool AclFits(const uint8_t* data, size_t size, uint32_t at, bool present) {
  if (!present || at == 0) return true;
  if (at > size || size - at < kAclHeader) return false;
  // The list's own size field at offset 2 must cover its header and end inside the buffer.
  size_t length = LoadLe16(data + at + 2);
  return length >= kAclHeader && size - at >= length;
}

}  // namespace

void EnableBackupPrivileges() {
  if (gPrivilegesTried) return;
  gPrivilegesTried = true;
  os::PrivilegeToken token = os::OpenPrivilegeToken();
  if (token == nullptr) return;
  if (os::EnableTokenPrivilege(token, "SeSecurityPrivilege")) gSecurityPrivilegeHeld = true;
  os::EnableTokenPrivilege(token, "SeRestorePrivilege");
  os::ClosePrivilegeToken(token);
}

uint32_t SecurityInformationToApply() {
  uint32_t information = os::kOwnerSecurity | os::kGroupSecurity | os::kDaclSecurity;
  if (gSecurityPrivilegeHeld) information |= os::kSaclSecurity;
  return information;
}

bool SecurityDescriptorFits(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kDescriptorHeader) return false;
  uint16_t control = LoadLe16(data + 2);
  if ((control & kSelfRelative) == 0) return false;
  return SidFits(data, size, LoadLe32(data + 4)) && SidFits(data, size, LoadLe32(data + 8)) &&
         AclFits(data, size, LoadLe32(data + 12), (control & kSaclPresent) != 0) &&
         AclFits(data, size, LoadLe32(data + 16), (control & kDaclPresent) != 0);
}

void ApplySecurity(ArchiveReader& reader, const char* name, const char16_t* wide) {
  if (!os::HasNtfsData()) {
    // Nothing here takes a Windows descriptor; its data is still checked.
    ReadSubBlockData(reader, nullptr, nullptr);
    return;
  }
  DynArray<uint8_t> descriptor;
  if (!ReadSubBlockData(reader, &descriptor, nullptr)) return;
  EnableBackupPrivileges();
  const uint8_t* data = descriptor.Items();
  const size_t size = static_cast<size_t>(descriptor.Count());
  if (!SecurityDescriptorFits(data, size) ||
      !os::ApplySecurityDescriptor(name, wide, SecurityInformationToApply(), data)) {
    // A descriptor that fails the check or is refused only raises a warning; extraction goes on.
    RecordExitCode(ExitCode::Warning);
  }
}

}  // namespace zeq
