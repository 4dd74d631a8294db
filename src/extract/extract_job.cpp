/*
 * Drives extraction and testing. For each archive name it opens a reader and walks its blocks. For
 * each selected file entry it forms the destination, opens the output and sends stored or
 * compressed data through the decoder, then checks the CRC and sets times and attributes. The job
 * is itself the decoder's packed input and unpacked output, so StartEntryPipe resets the counters
 * and CRCs before DecodeEntryData, and FinishOutput reads them afterwards. Volume switches, solid
 * skipping and a stop flag raised by authenticity or AV blocks shape the walk. Unix modes, links
 * and folder times are applied once the archive is done.
 */
#include "extract/extract_job.h"

#include <cstring>
#include <memory>
#include <new>

#include "archive/archive_reader.h"
#include "archive/header_keys.h"
#include "archive/pipe_decryption.h"
#include "archive/volume_switch.h"
#include "base/charset.h"
#include "base/dialog_state.h"
#include "base/error_state.h"
#include "base/message_log.h"
#include "base/messages.h"
#include "base/path.h"
#include "base/safe_name.h"
#include "base/text.h"
#include "base/wildcard.h"
#include "crypto/password_key.h"
#include "extract/file_sub_blocks.h"
#include "extract/output_file.h"
#include "file/disk_file.h"
#include "file/folder_times.h"
#include "file/output_names.h"

namespace zeq {

namespace {

// Reports without text: they show nothing, yet a translation may give them one.
constexpr int32_t kMsgNoFilesExtracted = 835;
constexpr int32_t kMsgDeviceOutput = 1030;
constexpr int32_t kMsgInvalidName = 1110;

// Block size for CopyStored's reads; its buffer adds 16 spare bytes.
constexpr int32_t kStoredBlock = 65536;
// Implausible sizes do not reserve disk space up front.
constexpr int64_t kPreAllocateRatio = 2048;
constexpr int64_t kPreAllocateLimit = 100000000;
// Smaller files are written in a few blocks anyway: reserving them costs two
// size changes each (a server round trip apiece under Wine) for nothing.
constexpr int64_t kPreAllocateMinimum = 1 << 20;

// Entries from creators up to this value are tested for the volume-label attribute and passed
// over.
constexpr uint8_t kCreatorWindows = 2;
// An unpacked size of 0xFFFFFFFF without high bits: the size was not known.
constexpr int64_t kUnknownUnpackedSize = int64_t{0x7FFFFFFF} << 32;

// False for a null name and for an empty one alike, so callers fall back to the narrow name in
// both cases.
bool HasWide(const char16_t* wide) {
  return wide != nullptr && wide[0] != 0;
}

// a + b into a buffer of kPathSize; false when it does not fit.
bool JoinNarrow(char* out, const char* a, const char* b) {
  size_t la = TextLength(a), lb = TextLength(b);
  // The terminator needs room too, so a combined length of kPathSize - 1 is the longest that fits.
  if (la + lb >= kPathSize) return false;
  // memmove rather than memcpy, so out may overlap a.
  std::memmove(out, a, la);
  std::memcpy(out + la, b, lb + 1);
  return true;
}

bool JoinWide(char16_t* out, const char16_t* a, const char16_t* b) {
  size_t la = WideLength(a), lb = WideLength(b);
  if (la + lb >= kPathSize) return false;
  std::memmove(out, a, la * sizeof(char16_t));
  std::memcpy(out + la, b, (lb + 1) * sizeof(char16_t));
  return true;
}

}  // namespace

// The decoder takes this job for both of its references, and volume switching starts with the
// default handler.
ExtractJob::ExtractJob() : decoder(*this, *this) {
  volumeSwitch = &DefaultVolumeSwitch();
}

ExtractJob::~ExtractJob() {
  // Clears the password and decryptor state before their memory is released.
  WipeSecret(password, sizeof password);
  WipeSecret(&decryptor, sizeof decryptor);
}

// Returns the 1-based number of the first mask that matches the entry's narrow name, or 0 when
// none matches or either name is too long for a path buffer. exact reports a case-insensitive
// equality of mask and name; for example, masks *.doc and b.txt with name b.txt give 2 with exact
// true.
int32_t MatchEntryMasks(const ExtractOptions& options, const FileEntry& entry, bool* exact) {
  if (TextLength(entry.name) >= kPathSize || WideLength(entry.wideName) >= kPathSize) return 0;
  // Walking the list moves its cursor, which needs a non-const list even though the options are
  // const.
  NameList& masks = const_cast<NameList&>(options.fileMasks);
  masks.RewindNames();
  const char* mask = nullptr;
  for (int32_t number = 1; masks.NextName(&mask); ++number) {
    if (MatchFileMask(mask, entry.name)) {
      if (exact != nullptr) *exact = CompareNoCase(mask, entry.name) == 0;
      return number;
    }
  }
  return 0;
}

void ExtractJob::RunCommand(ExtractOptions& options) {
  passwordCancelled = false;
  commandLetter = options.command[0];
  options.archiveNames.RewindNames();
  // Each name is copied into archiveName, so the final report names the last archive.
  while (options.archiveNames.NextNameCopy(archiveName, archiveWideName, kPathSize)) {
    ExtractOneArchive(options);
  }
  // The warning exit and the report come only after every archive has been tried. A cancelled
  // password prompt suppresses the report but not the exit code.
  if (extractedCount == 0) {
    RecordExitCode(ExitCode::Warning);
    if (!passwordCancelled) ReportError(archiveName, LoadMessage(kMsgNoFilesExtracted));
  }
}

void ExtractJob::ExtractOneArchive(ExtractOptions& options) {
  ReaderOptions readerOptions;
  readerOptions.shareWrite = options.shareWrite;
  // Encrypted headers take the options' password; the prompt's answer stays
  // there and becomes the files' password too (BeginArchive).
  HeaderPasswordKeys headerKeys(options.password, sizeof options.password, passwordPrompt);
  readerOptions.headerKeys = &headerKeys;
  // Streams of encrypted files take the files' password (BeginArchive).
  readerOptions.password = password;
  // Owned by a smart pointer: an abort that unwinds (as the tests' process
  // end does) must not leave the reader behind.
  std::unique_ptr<ArchiveReader> reader(new (std::nothrow) ArchiveReader(&readerOptions));
  if (!reader) ReportOutOfMemory();
  if (!reader->OpenWithReport(archiveName, archiveWideName)) {
    RecordExitCode(ExitCode::OpenFailed);
    return;
  }
  if (!reader->RecognizeArchive(true)) {
    // An unrecognised file is a warning only when it carries this format's extension; other files
    // are passed over silently.
    if (HasExtension(archiveName, "zeq")) RecordExitCode(ExitCode::Warning);
    return;
  }
  if (reader->IsOpen()) {
    BeginArchive(options, *reader);
    while (ProcessBlock(options, *reader, reader->FetchHeader())) {
    }
  }
  // Runs whether or not any blocks were read, so links, modes and folder times gathered so far are
  // still applied.
  unixEntries_.Finish(options, archiveName);
  RestoreFolderTimes();
  // The pipe must not keep pointing at what this archive owned.
  archive = nullptr;
  output = nullptr;
}

// Resets the per-archive state. A password from the options replaces the files' password;
// otherwise the one kept from an earlier archive or prompt stays.
void ExtractJob::BeginArchive(ExtractOptions& options, ArchiveReader& reader) {
  volumeSize = reader.Length();
  matchedCount = 0;
  passwordGiven = options.password[0] != '\0';
  if (passwordGiven) CopyTextN(password, options.password, sizeof password);
  // Forces a terminator into the last byte, whatever the copy left there.
  password[sizeof password - 1] = '\0';
  continuesInNextVolume = false;
  lastExtracted = false;
  stopAtNextFile = false;
  // exactOnly lets the walk stop early, once as many entries as masks have matched; a wildcard
  // match clears it.
  exactOnly = true;
}

bool ExtractJob::SwitchToNextVolume(ArchiveReader& reader) {
  // A missing handler or a failed switch is a warning and ends the walk. A successful switch
  // clears stopAtNextFile for the new volume.
  if (volumeSwitch == nullptr || !volumeSwitch->SwitchVolume(reader, nullptr, commandLetter)) {
    RecordExitCode(ExitCode::Warning);
    return false;
  }
  stopAtNextFile = false;
  return true;
}

bool ExtractJob::ProcessBlock(ExtractOptions& options, ArchiveReader& reader, uint32_t size) {
  // A size of 0 means no header was read. The archive then ends, unless the last file continues in
  // the next volume.
  if (size == 0) {
    if (!continuesInNextVolume) {
      // Every archive is closed by an end block; a file that simply stops
      // after a block was cut short.
      if (reader.IsOpen() && reader.blockStart == reader.Length()) {
        ReportError(archiveName, LoadMessage(kMsgUnexpectedEnd));
        RecordExitCode(ExitCode::Warning);
      }
      return false;
    }
    if (!SwitchToNextVolume(reader)) return false;
    // The switch has read the first header of the new volume.
  }
  switch (reader.currentType) {
    case BlockType::File:
      return ProcessFileHeader(options, reader);
    case BlockType::Authenticity:
    case BlockType::OldAuthenticity:
      stopAtNextFile = true;
      break;
    case BlockType::Sub:
      // An AV sub block ends the walk at the next file header, as an authenticity block does. Sub
      // blocks that follow an extracted file are applied to its destination.
      if (std::strcmp(reader.subEntry.name, "AV") == 0) stopAtNextFile = true;
      if (lastExtracted) {
        ApplyFileSubBlock(options, reader, destName,
                          HasWide(destWideName) ? destWideName : nullptr);
      }
      break;
    case BlockType::End:
      if ((reader.endHeader.flags & EndFlag::MoreVolumes) == 0) return false;
      if (!SwitchToNextVolume(reader)) return false;
      // Returns to the header the switch has just read, so the next FetchHeader reads it again.
      reader.Seek(reader.blockStart);
      return true;
    default:
      break;
  }
  reader.SkipToNextBlock();
  return true;
}

bool ExtractJob::ProcessFileHeader(ExtractOptions& options, ArchiveReader& reader) {
  FileEntry& entry = reader.fileEntry;
  lastExtracted = false;
  // A stop flagged by an authenticity or AV block ends the walk here, before any of the entry's
  // data is read.
  if (stopAtNextFile) return false;
  // While every match so far has been exact, the walk stops once matched entries reach the mask
  // count, for example two masks and matchedCount 2.
  if (exactOnly && options.fileMasks.NameCount() <= matchedCount) return false;

  EntryWork w;
  TakeEntryName(options, entry, w);
  if (entry.creatorOs <= kCreatorWindows && (entry.attributes & kAttrVolumeLabel) != 0) {
    reader.SkipToNextBlock();
    return true;
  }
  // An entry that carries a version is selected only by an exact mask.
  if (entry.Has(EntryFlag::HasVersion) && !w.exact) w.selected = false;
  w.unixEntry = TakeUnixEntry(entry);
  reader.NormalizeAttributes();

  continuesInNextVolume = entry.Has(EntryFlag::IntoNextVolume);
  volumeSwitchFailed = false;
  // Positions the reader at the entry's packed data, which ends where the next block starts.
  reader.Seek(reader.nextBlockStart - entry.packedSize);

  w.testOnly = options.command[0] == 'T';
  // An unselected entry in a solid archive is still decoded, with skipSolid and without writing or
  // checking its CRC, because solid entries carry on the decoder's state.
  if (!w.selected) {
    if (!reader.solid) {
      reader.SkipToNextBlock();
      return true;
    }
    w.skipSolid = true;
  }
  if (!ShowFileLine(w.name, w.skipSolid)) return false;
  if (!EnsurePassword(entry, w.name)) return false;

  FormDestination(options, entry, w);
  w.extract = !w.skipSolid && !entry.Has(EntryFlag::FromPreviousVolume);
  // Versions and methods other than these are reported and skipped with a warning.
  if (entry.needVersion != 29 && entry.needVersion != 36 && entry.method != kMethodStored) {
    ReportError(archiveName, LoadMessage(kMsgUnknownMethod), w.name);
    w.extract = false;
    RecordExitCode(ExitCode::Warning);
  }

  if (entry.IsFolder()) {
    if (w.extract) ExtractFolder(options, entry, w.testOnly);
    if (lastExtracted && w.unixEntry.fromUnix)
      unixEntries_.AddFolder(destName, destWideName, w.unixEntry.mode);
    return true;
  }

  DiskFile out;
  // In a real extraction, a Unix link is decoded into memory rather than into a file.
  const bool link = w.extract && !w.testOnly && w.unixEntry.link;
  // Testing and links decode without writing; any other extraction needs the output opened, and a
  // failure or skip clears extract.
  if (w.extract && (w.testOnly || link)) {
    w.noWrite = true;
  } else if (w.extract) {
    w.extract = OpenOutput(options, entry, out);
  }
  // In a solid archive even an entry that cannot be written is decoded, so that later entries can
  // be.
  if (!w.extract && reader.solid) {
    w.skipSolid = true;
    w.noWrite = true;
    w.extract = true;
  }
  if (w.extract) {
    StartEntryPipe(reader, entry, out, w);
    // A link's target is kept until the archive is done.
    if (link) SetMemoryOutput(linkTarget_, UnixEntries::kMaxTarget);
    DecodeEntryData(entry);
    memoryOutput = false;
    // The reader may have closed during decoding, so it is skipped past only while still open.
    if (reader.IsOpen()) reader.SkipToNextBlock();
    FinishOutput(options, entry, out, w);
    // A link is recorded only when its target decoded with the right CRC and at full length, and
    // fits the buffer. ~unpackedCrc finalises the running CRC, which started at 0xFFFFFFFF.
    if (link && ~unpackedCrc == entry.dataCrc && unpackedWritten == entry.unpackedSize &&
        unpackedWritten <= UnixEntries::kMaxTarget) {
      unixEntries_.AddLink(w.name, destName,
                           std::string(reinterpret_cast<const char*>(linkTarget_),
                                       static_cast<size_t>(unpackedWritten)));
    } else if (lastExtracted && w.unixEntry.fromUnix) {
      unixEntries_.ApplyFileMode(destName, destWideName, w.unixEntry.mode);
    }
  }
  // An output still open here failed its CRC; `out` deletes it.
  if (out.IsOpen()) out.Delete();

  if (w.selected) ++matchedCount;
  // A failed volume switch or a closed reader ends the walk, after matchedCount has been updated.
  if (volumeSwitchFailed || !reader.IsOpen()) return false;
  // A decoded entry has already been skipped past; only one that was not decoded is skipped here.
  if (!w.extract) reader.SkipToNextBlock();
  return true;
}

// Gives w the entry's name relative to any root. It prefers the Unicode name converted to ANSI
// when the conversion succeeds and yields a valid name. Masks are matched on the narrow name
// before the Unicode name is considered.
void ExtractJob::TakeEntryName(const ExtractOptions& options, FileEntry& entry, EntryWork& w) {
  // The conversion is in place, so later uses of entry.name see the ANSI form.
  OemToAnsiInPlace(entry.name, sizeof entry.name);
  CopyText(w.name, entry.name);
  w.wideName[0] = 0;

  w.selected = MatchEntryMasks(options, entry, &w.exact) != 0;
  if (w.selected && !w.exact) exactOnly = false;

  if (entry.Has(EntryFlag::UnicodeName)) {
    RelativePart(entry.wideName, w.wideName, kPathSize);
    char converted[kPathSize];
    if (WideToAnsi(w.wideName, converted, sizeof converted) && IsValidName(converted)) {
      CopyText(w.name, converted);
    }
  }
  char relative[kPathSize];
  RelativePart(w.name, relative, sizeof relative);
  CopyText(w.name, relative);
}

bool ExtractJob::EnsurePassword(const FileEntry& entry, const char* name) {
  // Only an encrypted entry with no password asks. A prompt's answer stays in password and serves
  // the following entries as well.
  if (!entry.Has(EntryFlag::Encrypted) || password[0] != '\0') return true;
  if (passwordPrompt != nullptr && passwordPrompt->AskPassword(name, password, sizeof password)) {
    return true;
  }
  ShowErrorLine(nullptr);
  ReportError(archiveName, LoadMessage(kMsgWrongPassword), name);
  passwordCancelled = true;
  // The entry is not extracted: never a clean exit. A prompt the user
  // cancelled has asked to stop; no prompt, or no one to answer it, is a
  // warning.
  RecordExitCode(Dialog().stopRequest != 0 ? ExitCode::Cancelled : ExitCode::Warning);
  return false;
}

// The destination is the options' folder joined with w's names, and a path that is too long leaves
// an empty name. The wide folder is the options' wide folder, else the narrow one converted, else
// empty.
void ExtractJob::FormDestination(const ExtractOptions& options, const FileEntry& entry,
                                 const EntryWork& w) {
  if (!JoinNarrow(destName, options.destFolder, w.name)) destName[0] = '\0';
  destWideName[0] = 0;
  if (entry.Has(EntryFlag::UnicodeName)) {
    char16_t folder[kPathSize];
    if (HasWide(options.destFolderWide)) {
      CopyWide(folder, options.destFolderWide);
    } else if (!AnsiToWide(options.destFolder, folder, kPathSize)) {
      folder[0] = 0;
    }
    if (!JoinWide(destWideName, folder, w.wideName)) destWideName[0] = 0;
  }
}

void ExtractJob::ExtractFolder(ExtractOptions& options, const FileEntry& entry, bool testOnly) {
  // A folder counts as extracted even when only testing.
  ++extractedCount;
  if (testOnly) return;
  int32_t r = CreateFolder(destName, destWideName, entry.attributes);
  bool exists = false;
  // If creation fails and a non-folder is in the way, it goes to CreateOutputFile with no output
  // file under the overwrite mode. Parents are then created and the folder is tried once more.
  if (r != kFolderCreated) {
    uint32_t a = GetAttributesByName(destName, destWideName);
    exists = a != kInvalidAttributes;
    if (exists && !IsFolderAttribute(a)) {
      bool skipped = false;
      CreateOutputFile(options, nullptr, destName, entry.dosTime, entry.unpackedSize, skipped,
                       options.overwriteMode, destWideName);
      exists = false;
    }
    CreateParentFolders(destName, destWideName, true);
    r = CreateFolder(destName, destWideName, entry.attributes);
  }
  if (r == kFolderCreated) {
    lastExtracted = true;
  } else if (exists) {
    SetAttributesByName(destName, destWideName, entry.attributes);
    lastExtracted = true;
  } else {
    ReportError(archiveName, LoadMessage(kMsgCannotCreateFolder), destName);
    RecordExitCode(ExitCode::CreateFailed);
  }
  if (lastExtracted) {
    // Set once its contents are in place (each such set costs a round trip
    // or three to the system).
    RememberFolderTimes(destName, destWideName, options.setMtime != 0 ? &entry.mtime : nullptr,
                        options.setCtime != 0 ? &entry.ctime : nullptr,
                        options.setAtime != 0 ? &entry.atime : nullptr);
  }
}

bool ExtractJob::OpenOutput(ExtractOptions& options, const FileEntry& entry, DiskFile& out) {
  bool skipped = false;
  if (CreateOutputFile(options, &out, destName, entry.dosTime, entry.unpackedSize, skipped,
                       options.overwriteMode, destWideName)) {
    return true;
  }
  // A refused overwrite is a skip, not a failure.
  if (skipped) {
    // The "Extracting" line before it would tell otherwise.
    ShowInfoLine(LoadMessage(kMsgKeeping), destName);
    return false;
  }
  ReportCreateFailure(destName);
  RecordExitCode(ExitCode::CreateFailed);
  // Only a name the system deems invalid gets a second try. The name is made valid, its parents
  // are created, and the narrow name alone is used, dropping the wide name if that succeeds.
  if (IsValidName(destName)) return false;
  ReportError(archiveName, LoadMessage(kMsgInvalidName), destName);
  MakeValidName(destName);
  CreateParentFolders(destName, nullptr, true);
  if (CreateOutputFile(options, &out, destName, entry.dosTime, entry.unpackedSize, skipped,
                       options.overwriteMode, nullptr)) {
    destWideName[0] = 0;
    return true;
  }
  ReportCreateFailure(destName);
  return false;
}

void ExtractJob::StartEntryPipe(ArchiveReader& reader, const FileEntry& entry, DiskFile& out,
                                const EntryWork& w) {
  if (!w.skipSolid) {
    if (!w.noWrite && out.IsCharDeviceOrPipe()) {
      ReportError(archiveName, LoadMessage(kMsgDeviceOutput));
      ReportWriteFailure(destName);
    }
    ++extractedCount;
  }
  // Counters and CRCs are reset for each entry. The CRCs start at 0xFFFFFFFF and are inverted when
  // compared.
  packedRead = 0;
  unpackedWritten = 0;
  unpackedCrc = 0xFFFFFFFFu;
  partCrc = 0xFFFFFFFFu;
  SetPipeDecryption(*this, entry, password);
  packedLeft = entry.packedSize;
  SetPipeEnds(&reader, &out);
  noWrite = w.noWrite;
  noUnpackedCrc = w.skipSolid;

  // Space is reserved only for real writes of at least 1 MB whose packed size exceeds the unpacked
  // size / 2048. At or above the limit, the volume must also be longer than the packed data. For
  // example, 4194304 unpacked from 102400 packed gives 2048 < 102400, so space is reserved.
  if (!w.noWrite && !reader.brokenHeader && entry.unpackedSize >= kPreAllocateMinimum &&
      entry.unpackedSize / kPreAllocateRatio < entry.packedSize &&
      (entry.unpackedSize < kPreAllocateLimit || volumeSize > entry.packedSize)) {
    out.PreAllocate(entry.unpackedSize);
  }
  out.mayDelete = true;
}

void ExtractJob::DecodeEntryData(const FileEntry& entry) {
  if (entry.Has(EntryFlag::FromPreviousVolume)) return;
  if (entry.method == kMethodStored) {
    CopyStored(entry.unpackedSize);
  } else {
    // Caps what reaches the sink at the header's unpacked size.
    decoder.outputLimit = entry.unpackedSize;
    decoder.DecodeEntry(entry.needVersion, entry.Has(EntryFlag::SolidEntry));
  }
}

void ExtractJob::FinishOutput(const ExtractOptions& options, const FileEntry& entry, DiskFile& out,
                              const EntryWork& w) {
  // A missing volume has been reported; the cut-short output is deleted
  // without a CRC report on top.
  if (volumeSwitchFailed) {
    RecordExitCode(ExitCode::Warning);
    output = nullptr;
    return;
  }
  // The output was reserved at the header's size: it ends where the data
  // ended, and data shorter than the header says is damaged.
  if (!w.noWrite && out.IsOpen() && out.preAllocated) out.Truncate();
  // An unknown-size header never counts as short.
  const bool shortData =
      entry.unpackedSize != kUnknownUnpackedSize && unpackedWritten < entry.unpackedSize;
  bool badCrc = false;
  // Skipped solid entries are not checked, because their CRC was not computed.
  if (!w.skipSolid && (~unpackedCrc != entry.dataCrc || shortData)) {
    ReportError(
        archiveName,
        LoadMessage(entry.Has(EntryFlag::Encrypted) ? kMsgEncryptedCrcFailed : kMsgCrcFailed),
        w.name);
    badCrc = true;
    RecordExitCode(ExitCode::DamagedData);
  }
  // A damaged file keeps its handle open, so ProcessFileHeader deletes it.
  if (!w.noWrite && !badCrc) {
    out.SetTime(options.setMtime != 0 ? &entry.mtime : nullptr,
                options.setCtime != 0 ? &entry.ctime : nullptr,
                options.setAtime != 0 ? &entry.atime : nullptr);
    out.Close();
    out.SetAttributes(entry.attributes);
    lastExtracted = true;
    ++writtenFiles;
    writtenBytes += unpackedWritten;
  }
  output = nullptr;
}

void ExtractJob::CopyStored(int64_t size) {
  // Sized for ReadPacked's rounding to whole cipher units.
  static uint8_t buffer[kStoredBlock + 16];
  // A negative size writes nothing, but the loop still drains the reads.
  int64_t due = size < 0 ? 0 : size;
  for (;;) {
    int32_t n = ReadPacked(buffer, kStoredBlock);
    if (n <= 0) break;
    // Bytes beyond the stated size, such as the rounding up to whole cipher units, are read and
    // dropped.
    int64_t take = n < due ? n : due;
    if (take > 0) WriteUnpacked(buffer, static_cast<size_t>(take));
    due -= take;
  }
}

}  // namespace zeq
