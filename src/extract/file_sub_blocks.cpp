/*
 * Routes the reader's current sub-block by its kind name: "ACL" data is applied as security only
 * when the options ask for it, "STM" data is always written as a stream, and any other kind is
 * ignored.
 */
#include "extract/file_sub_blocks.h"

#include "archive/archive_reader.h"
#include "base/text.h"
#include "extract/extract_options.h"
#include "extract/ntfs_security.h"
#include "extract/ntfs_stream.h"

namespace zeq {

void ApplyFileSubBlock(const ExtractOptions& options, ArchiveReader& reader, const char* name,
                       const char16_t* wide) {
  const char* kind = reader.subEntry.name;
  if (CompareExact(kind, "ACL") == 0) {
    if (options.restoreSecurity) ApplySecurity(reader, name, wide);
  } else if (CompareExact(kind, "STM") == 0) {
    WriteStream(reader, name, wide);
  }
}

}  // namespace zeq
