// "ACL" sub-blocks: the security descriptor of the file extracted before
// them, applied on NTFS; elsewhere read and checked only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

class ArchiveReader;

// Tries once per process to enable the security and restore privileges.
void EnableBackupPrivileges();
// Owner, group and discretionary list; the system list too once the
// security privilege is held.
uint32_t SecurityInformationToApply();

// True when `data` holds a self-relative security descriptor whose parts
// (owner, group, both lists) all lie within its `size` bytes: the system
// call takes no length and would read past a short one.
bool SecurityDescriptorFits(const uint8_t* data, size_t size);

void ApplySecurity(ArchiveReader& reader, const char* name, const char16_t* wide);

}  // namespace zeq
