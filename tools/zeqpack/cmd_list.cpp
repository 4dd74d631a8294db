/*
 * Runs the "l" command. It opens the archive with ArchiveReader, prints the comment and a column
 * header, then walks the headers block by block. It prints one line per file entry and one per
 * stream or security sub-block. At an end block that says more volumes follow, it switches volume
 * and reads on. A file split across volumes is gathered in `split` and printed once, at its last
 * part. Totals count each listed file's unpacked size once and every part's packed size.
 */
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/volume_switch.h"
#include "base/charset.h"
#include "base/error_state.h"
#include "base/path.h"
#include "cli_frontend.h"
#include "commands.h"
#include "comment_file.h"
#include "crypto/crc32.h"

namespace zeq::cli {

// Declared here because PrintEntry uses it before its definition below.
void CopyOem(const char* oem, char* out, size_t size);

namespace {

// "m0".."m5" for the known methods, the raw byte otherwise; a solid entry
// (one that continues the previous entry's stream) is marked with '+'.
std::string MethodText(const FileEntry& e) {
  char text[8];
  // For example the stored method shows as "m0", and the method after it in a solid entry as
  // "m1+". An unknown byte shows as two hex digits.
  if (e.method >= kMethodStored && e.method <= kMethodBest) {
    std::snprintf(text, sizeof text, "m%d%s", e.method - kMethodStored,
                  e.Has(EntryFlag::SolidEntry) ? "+" : "");
  } else {
    std::snprintf(text, sizeof text, "%02X", e.method);
  }
  return text;
}

void PrintEntry(FileEntry& e) {
  char name[kNameCapacity * 3];
  // The Unicode name is used when the entry has one and it converts; otherwise the OEM name is
  // converted for display.
  if (!(e.Has(EntryFlag::UnicodeName) && WideToAnsi(e.wideName, name, sizeof name))) {
    CopyOem(e.name, name, sizeof name);
  }
  ToSlashes(name);
  const TimeFields& t = e.mtime;
  std::string ratio =
      e.IsFolder() ? "" : RatioText(static_cast<uint64_t>(e.packedSize), e.unpackedSize);
  // Entries made on Unix hold a mode: 'L' marks a link, 'R' no owner write.
  const bool unixMode = e.creatorOs == 3 && (e.attributes & 0xF000) != 0;
  // Within the type bits, 0xA000 is the POSIX symbolic-link type, and 0200 is the owner-write bit.
  const char kind = e.IsFolder() ? 'D' : unixMode && (e.attributes & 0xF000) == 0xA000 ? 'L' : '-';
  const bool readOnly = unixMode ? (e.attributes & 0200) == 0 : (e.attributes & kAttrReadOnly) != 0;
  std::printf("%c%c %12" PRId64 " %12" PRId64
              " %5s  %04d-%02d-%02d %02d:%02d:%02d  %08X  %-4s %s\n",
              kind, readOnly ? 'R' : '-', e.unpackedSize, e.packedSize, ratio.c_str(), t.year,
              t.month, t.day, t.hour, t.minute, t.second, e.dataCrc, MethodText(e).c_str(), name);
}

// A sub-block of the entry above it: 'S' a stream (named as stored), 'A'
// a security descriptor.
void PrintSubBlock(const FileEntry& e) {
  bool stream = std::strcmp(e.name, "STM") == 0;
  if (!stream && std::strcmp(e.name, "ACL") != 0) return;
  char name[kNameCapacity * 3] = "(security descriptor)";
  if (stream) {
    // The stream name is stored as little-endian UTF-16. The buffer holds half the bytes plus a
    // zero terminator, so 10 bytes give 5 characters, and an odd last byte is dropped.
    std::vector<char16_t> wide(e.extraData.size() / 2 + 1, 0);
    LeBytesToWide(e.extraData.data(), wide.data(), wide.size() - 1);
    if (!WideToAnsi(wide.data(), name, sizeof name)) std::snprintf(name, sizeof name, "?");
  }
  std::string ratio = RatioText(static_cast<uint64_t>(e.packedSize), e.unpackedSize);
  std::printf("+%c %12" PRId64 " %12" PRId64 " %5s  %19s  %08X  %-4s   %s\n", stream ? 'S' : 'A',
              e.unpackedSize, e.packedSize, ratio.c_str(), "", e.dataCrc, MethodText(e).c_str(),
              name);
}

}  // namespace

std::string RatioText(uint64_t packed, uint64_t size) {
  // Empty data shows "-", and the share is capped at 999%. For example 30 of 10 bytes shows
  // "300%", and 20000 of 10 shows "999%".
  if (size == 0) return "-";
  double percent = 100.0 * static_cast<double>(packed) / static_cast<double>(size);
  char text[16];
  std::snprintf(text, sizeof text, "%.0f%%", percent < 999 ? percent : 999);
  return text;
}

void CopyOem(const char* oem, char* out, size_t size) {
  const char* shown = OemToAnsiShown(oem);
  std::snprintf(out, size, "%s", shown);
}

int ListCommand(const std::string& archive) {
  if (!CanOpenArchive(archive)) return static_cast<int>(ExitCode::OpenFailed);
  CliFrontend frontend;
  SetFrontend(&frontend);
  BuildCrcTable();
  ResetErrorState();
  auto reader = std::make_unique<ArchiveReader>();
  if (!reader->OpenArchive(archive.c_str(), nullptr)) {
    SetFrontend(nullptr);
    return static_cast<int>(ExitCode::OpenFailed);
  }
  PrintComment(*reader);
  if (reader->solid) std::printf("Solid archive\n");
  std::printf("Attr         Size       Packed Ratio  Modified             CRC32     Meth Name\n");
  int files = 0;
  int64_t total = 0, packed = 0;
  FileEntry split;
  bool inSplit = false;
  // FetchHeader returns 0 when no further header can be read.
  while (reader->FetchHeader() != 0) {
    if (reader->currentType == BlockType::End) {
      // A volume set is listed from its first volume on.
      if ((reader->endHeader.flags & EndFlag::MoreVolumes) == 0 ||
          !SwitchVolume(*reader, nullptr, 'L')) {
        break;
      }
      // After a volume switch, reading resumes at the reader's blockStart rather than past the end
      // block.
      reader->Seek(reader->blockStart);
      continue;
    }
    if (reader->currentType == BlockType::Sub) PrintSubBlock(reader->subEntry);
    if (reader->currentType == BlockType::File) {
      FileEntry& e = reader->fileEntry;
      // Every part's packed size is counted, even a continuation part that is not listed below.
      packed += e.packedSize;
      // An entry split across volumes is listed once, at its last part: with
      // the packed size of all parts and the CRC of its data.
      if (e.Has(EntryFlag::FromPreviousVolume)) {
        // A continuation whose first part was not seen, as when listing starts at a later volume,
        // is skipped.
        if (!inSplit) {
          reader->SkipToNextBlock();
          continue;
        }
        // For example, parts of 1000 and 400 packed bytes are listed as 1400, with the last part's
        // CRC.
        split.packedSize += e.packedSize;
        split.dataCrc = e.dataCrc;
      } else {
        // The first part's copy supplies the name, times and unpacked size of the line printed
        // later.
        split = e;
      }
      inSplit = e.Has(EntryFlag::IntoNextVolume);
      if (!inSplit) {
        PrintEntry(split);
        ++files;
        total += split.unpackedSize;
      }
    }
    reader->SkipToNextBlock();
  }
  std::printf("%d entries, %" PRId64 " bytes, %" PRId64 " packed (%s)\n", files, total, packed,
              RatioText(static_cast<uint64_t>(packed), static_cast<uint64_t>(total)).c_str());
  SetFrontend(nullptr);
  // The exit code is whatever the core recorded during the walk.
  return static_cast<int>(RecordedExitCode());
}

}  // namespace zeq::cli
