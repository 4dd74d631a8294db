#include "archive/volume_switch.h"

#include "archive/archive_reader.h"
#include "archive/entry_name.h"
#include "archive/volume_names.h"
#include "base/error_state.h"
#include "base/message_log.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/text.h"

namespace zeq {

namespace {

NextVolumePrompt* gPrompt = nullptr;

// Version from which a split entry's parts carry the CRC of their packed data.
constexpr uint8_t kPartCrcVersion = 20;
constexpr uint32_t kNoPartCrc = 0xFFFFFFFFu;

void CheckPartCrc(const FileEntry& entry, const DataPipe& pipe, const char* archiveName) {
  if (entry.needVersion < kPartCrcVersion || entry.dataCrc == kNoPartCrc) return;
  if (~pipe.partCrc == entry.dataCrc) return;
  char shown[kNameCapacity];
  ShownEntryName(entry.name, shown, sizeof shown);
  // Only reported: the entry's own CRC test decides.
  ReportError(archiveName, LoadMessage(kMsgPackedCrcFailed), shown);
}

// Opens the next volume's file on the reader; false when it is absent.
bool OpenNextVolume(ArchiveReader& reader) {
  char candidate[kPathSize];
  CopyTextN(candidate, reader.name, sizeof candidate);
  bool oldStyle = (reader.mainHeader.flags & MainFlag::NumberBeforeExtension) == 0;
  MakeNextVolumeName(candidate, oldStyle, sizeof candidate);
  bool firstFailure = true;
  for (;;) {
    if (reader.Open(candidate, nullptr, false, reader.shareWrite)) return true;
    if (firstFailure) {
      firstFailure = false;
      // A set named the other way: tried without asking.
      char second[kPathSize];
      CopyTextN(second, reader.name, sizeof second);
      MakeNextVolumeName(second, true, sizeof second);
      if (reader.Open(second, nullptr, false, reader.shareWrite)) return true;
    }
    if (gPrompt == nullptr || !gPrompt->AskNextVolume(candidate, sizeof candidate)) break;
  }
  ReportError(candidate, LoadMessage(kMsgVolumeAbsent));
  return false;
}

}  // namespace

void SetNextVolumePrompt(NextVolumePrompt* prompt) {
  gPrompt = prompt;
}

NextVolumePrompt* CurrentNextVolumePrompt() {
  return gPrompt;
}

VolumeSwitch& DefaultVolumeSwitch() {
  static ReaderVolumeSwitch instance;
  return instance;
}

bool SwitchVolume(ArchiveReader& reader, DataPipe* pipe, char /*commandLetter*/) {
  const int type = reader.currentType;
  const FileEntry& entry = type == BlockType::Sub ? reader.subEntry : reader.fileEntry;
  const bool split =
      (type == BlockType::File || type == BlockType::Sub) && entry.Has(EntryFlag::IntoNextVolume);
  if (pipe != nullptr && split) CheckPartCrc(entry, *pipe, reader.name);

  const int64_t position = reader.Tell();
  char previous[kPathSize];
  char16_t previousWide[kPathSize];
  CopyTextN(previous, reader.name, sizeof previous);
  CopyWide(previousWide, reader.wideName);
  reader.Close();

  if (!OpenNextVolume(reader)) {
    // A failed open leaves the reader's names alone.
    if (reader.Open(previous, previousWide, false, reader.shareWrite)) reader.Seek(position);
    return false;
  }
  reader.RequireArchive(true);
  ShowInfoLine(LoadMessage(kMsgExtractingFrom), NamePart(reader.name));

  // A volume without the continuation (another archive given at the prompt)
  // ends the entry here; its CRC test then fails.
  bool continued = true;
  if (split) {
    const FileEntry& found = type == BlockType::Sub ? reader.subEntry : reader.fileEntry;
    continued = reader.FindBlockOfType(static_cast<uint8_t>(type)) != 0 &&
                found.Has(EntryFlag::FromPreviousVolume);
  } else {
    reader.FetchHeader();
  }
  if (continued && reader.currentType == BlockType::File) {
    reader.NormalizeAttributes();
    reader.Seek(reader.nextBlockStart - reader.fileEntry.packedSize);
  }
  if (pipe != nullptr) {
    const FileEntry& next = type == BlockType::Sub ? reader.subEntry : reader.fileEntry;
    if (type == BlockType::End || !continued) {
      pipe->continuesInNextVolume = false;
      if (!continued) pipe->packedLeft = 0;
    } else {
      pipe->continuesInNextVolume = next.Has(EntryFlag::IntoNextVolume);
      pipe->packedLeft = next.packedSize;
    }
    pipe->volumeSize = reader.Length();
    pipe->packedRead = 0;
    pipe->partCrc = 0xFFFFFFFFu;
  }
  return true;
}

}  // namespace zeq
