#include <cinttypes>
#include <cstdio>
#include <memory>

#include "archive/archive_reader.h"
#include "base/charset.h"
#include "base/error_state.h"
#include "cli_frontend.h"
#include "commands.h"
#include "crypto/crc32.h"

namespace zeq::cli {

void CopyOem(const char* oem, char* out, size_t size);

namespace {

void PrintEntry(FileEntry& e) {
  char name[kNameCapacity * 3];
  if (!(e.Has(EntryFlag::UnicodeName) && WideToAnsi(e.wideName, name, sizeof name))) {
    CopyOem(e.name, name, sizeof name);
  }
  const TimeFields& t = e.mtime;
  std::printf("%c%c %12" PRId64 " %12" PRId64 "  %04d-%02d-%02d %02d:%02d:%02d  %08X  %02X  %s\n",
              e.IsFolder() ? 'D' : '-', (e.attributes & kAttrReadOnly) ? 'R' : '-', e.unpackedSize,
              e.packedSize, t.year, t.month, t.day, t.hour, t.minute, t.second, e.dataCrc, e.method,
              name);
}

}  // namespace

void CopyOem(const char* oem, char* out, size_t size) {
  const char* shown = OemToAnsiShown(oem);
  std::snprintf(out, size, "%s", shown);
}

int ListCommand(const std::string& archive) {
  CliFrontend frontend;
  SetFrontend(&frontend);
  BuildCrcTable();
  ResetErrorState();
  auto reader = std::make_unique<ArchiveReader>();
  if (!reader->OpenArchive(archive.c_str(), nullptr)) {
    SetFrontend(nullptr);
    return static_cast<int>(ExitCode::OpenFailed);
  }
  std::printf("Attr         Size       Packed  Modified             CRC32     Meth Name\n");
  int files = 0;
  int64_t total = 0;
  while (reader->FetchHeader() != 0) {
    if (reader->currentType == BlockType::End) break;
    if (reader->currentType == BlockType::File) {
      PrintEntry(reader->fileEntry);
      ++files;
      total += reader->fileEntry.unpackedSize;
    }
    reader->SkipToNextBlock();
  }
  std::printf("%d entries, %" PRId64 " bytes\n", files, total);
  SetFrontend(nullptr);
  return static_cast<int>(RecordedExitCode());
}

}  // namespace zeq::cli
