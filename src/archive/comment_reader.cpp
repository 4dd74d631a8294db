#include "archive/comment_reader.h"

#include <cstring>
#include <memory>

#include "archive/archive_reader.h"
#include "archive/data_pipe.h"
#include "archive/pipe_decryption.h"
#include "base/charset.h"
#include "base/error_state.h"
#include "base/messages.h"
#include "base/text.h"
#include "crypto/password_key.h"
#include "decode/lz_decoder.h"

namespace zeq {

namespace {

constexpr char kCommentName[] = "CMT";
constexpr uint32_t kCopyBlock = 65536;
// A sub-block read into memory is a comment or security data: far below
// this. A damaged size must not end the installer for want of memory.
constexpr uint32_t kMemoryLimit = 64u << 20;

// Keys the pipe with the reader's password; without one the data stays
// unread (and nobody is asked: a comment is read before any question).
bool SetUpSubBlockCipher(ArchiveReader& reader, DataPipe& pipe, const FileEntry& e) {
  const char* password = reader.options->password;
  if (password == nullptr || password[0] == '\0') return false;
  SetPipeDecryption(pipe, e, password);
  return true;
}

// The pipe's key must not outlive the read.
struct WipedPipe : DataPipe {
  ~WipedPipe() override { WipeSecret(&decryptor, sizeof decryptor); }
};

// Copies a stored sub-block through the pipe, at most `size` bytes.
void CopyStoredData(DataPipe& pipe, uint32_t size) {
  // ReadPacked may fill up to a whole cipher unit past the count.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyBlock + 16]);
  uint32_t due = size;
  for (;;) {
    int32_t n = pipe.ReadPacked(buffer.get(), static_cast<int32_t>(kCopyBlock));
    if (n <= 0) break;
    uint32_t take = static_cast<uint32_t>(n) < due ? static_cast<uint32_t>(n) : due;
    if (take > 0) pipe.WriteUnpacked(buffer.get(), take);
    due -= take;
  }
}

}  // namespace

bool ReadSubBlockData(ArchiveReader& reader, DynArray<uint8_t>* array, DiskFile* file) {
  const FileEntry& e = reader.subEntry;
  if (reader.lastHeaderCheck != e.storedCheck) {
    ReportError(reader.name, LoadMessage(kMsgSubBlockHeaderCheck), e.name);
    RecordExitCode(ExitCode::DamagedData);
    return false;
  }
  if (e.method < kMethodStored || e.method > kMethodBest || e.needVersion > kNewestVersion) {
    ReportError(reader.name, LoadMessage(kMsgSubBlockUnsupported), e.name);
    return false;
  }
  if (e.packedLow == 0 && !e.Has(EntryFlag::IntoNextVolume)) return true;
  if (array != nullptr && e.unpackedLow > kMemoryLimit) {
    ReportError(reader.name, LoadMessage(kMsgSubBlockUnsupported), e.name);
    return false;
  }

  WipedPipe pipe;
  if (e.Has(EntryFlag::Encrypted) && !SetUpSubBlockCipher(reader, pipe, e)) return false;
  if (array != nullptr) {
    array->SetCount(static_cast<int32_t>(e.unpackedLow));
    pipe.SetMemoryOutput(array->Items(), e.unpackedLow);
  }

  pipe.packedLeft = e.packedLow;
  pipe.reportsProgress = false;
  pipe.SetPipeEnds(&reader, array != nullptr ? nullptr : file);
  pipe.continuesInNextVolume = e.Has(EntryFlag::IntoNextVolume);
  pipe.headerOverride = &e;
  if (e.method == kMethodStored) {
    CopyStoredData(pipe, e.unpackedLow);
  } else {
    // A decoder of its own: the extraction's window and tables stay as they are.
    auto decoder = std::make_unique<LzDecoder>(pipe, pipe);
    decoder->outputLimit = e.unpackedLow;
    decoder->DecodeEntry(e.needVersion, false);
  }
  if (~pipe.unpackedCrc != e.dataCrc) {
    ReportError(reader.name, LoadMessage(kMsgSubBlockCrc), e.name);
    RecordExitCode(ExitCode::DamagedData);
    if (array != nullptr) array->Release();
    return false;
  }
  return true;
}

int32_t ReadNewComment(ArchiveReader& reader, DynArray<uint8_t>& text, DynArray<char16_t>* wide) {
  const bool utf16 = (reader.subEntry.attributes & 1) != 0;
  if (!ReadSubBlockData(reader, &text, nullptr)) return 0;
  int32_t len = text.Count();

  if (utf16) {
    // An odd last byte is no whole unit and is dropped.
    int32_t n = len / 2;
    DynArray<char16_t> units(n + 1);
    LeBytesToWide(text.Items(), units.Items(), static_cast<size_t>(n));
    units[n] = 0;
    text.SetCount(4 * n + 1);
    if (!WideToAnsi(units.Items(), reinterpret_cast<char*>(text.Items()),
                    static_cast<size_t>(4 * n))) {
      text[0] = 0;
    }
    text[4 * n] = 0;
    len = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(text.Items())));
    text.SetCount(len);
    if (wide != nullptr) {
      wide->CopyFrom(units);
      wide->SetCount(static_cast<int32_t>(WideLength(units.Items())));
    }
    return len;
  }

  if (wide != nullptr) {
    text.Append(0);
    wide->SetCount(len + 1);
    if (!AnsiToWide(reinterpret_cast<const char*>(text.Items()), wide->Items(),
                    static_cast<size_t>(len + 1))) {
      (*wide)[0] = 0;
    }
    text.SetCount(len);
    wide->SetCount(static_cast<int32_t>(WideLength(wide->Items())));
  }
  return len;
}

bool ReadComment(ArchiveReader& reader, DynArray<uint8_t>& text, DynArray<char16_t>* wide) {
  if (!reader.hasComment) return false;
  const int64_t saved = reader.Tell();
  bool read = false;
  if (reader.mainHeader.flags & MainFlag::OldComment) {
    // The old form's header is loaded, its text is not: no script.
    reader.Seek(int64_t{reader.startOffset} + kPlainPrefixSize);
    reader.FetchHeader();
  } else {
    reader.Seek(int64_t{reader.startOffset} + reader.mainHeader.headerSize + kMarkerSize);
    if (reader.FindSubBlock(kCommentName) != 0) read = ReadNewComment(reader, text, wide) > 0;
  }
  reader.Seek(saved);
  return read;
}

}  // namespace zeq
