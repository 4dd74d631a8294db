// Header walking over arbitrary archive bytes: the main header, the comment
// (unpacked through its own decoder), every block header and the data of
// small sub-blocks. Every header is parsed from its buffer and the walk
// always ends. The archive lives in an anonymous memory file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/comment_reader.h"
#include "archive/header_keys.h"
#include "base/dyn_array.h"
#include "base/frontend.h"
#include "fuzz/support/memory_archive.h"
#include "fuzz/support/run_end.h"

namespace {

// Headers encrypted with the seeds' password "fuzz". A key costs a long
// derivation: only the first few salts seen get one (the seeds'), every other
// salt is answered as a refused password, so that mutated salts stay cheap.
class FewSaltKeys : public zeq::HeaderKeySource {
 public:
  zeq::HeaderDecryptor* KeyForHeader(const char* archiveName, const uint8_t salt[8],
                                     bool preserveInput) override {
    for (int i = 0; i < count_; ++i) {
      if (std::memcmp(slots_[i].salt, salt, 8) == 0) {
        return slots_[i].keys->KeyForHeader(archiveName, salt, preserveInput);
      }
    }
    if (count_ == kSlots) return nullptr;
    Slot& s = slots_[count_++];
    std::memcpy(s.salt, salt, 8);
    std::strcpy(s.password, "fuzz");
    // Kept for the whole process.
    s.keys = new zeq::HeaderPasswordKeys(s.password, sizeof s.password, nullptr);
    return s.keys->KeyForHeader(archiveName, salt, preserveInput);
  }

 private:
  static constexpr int kSlots = 16;
  struct Slot {
    uint8_t salt[8];
    char password[128];
    zeq::HeaderPasswordKeys* keys;
  };
  Slot slots_[kSlots];
  int count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zeq::NoWindowFrontend quietFrontend;
  static zeq::fuzz::MemoryArchive archive;
  static FewSaltKeys keys;
  quietFrontend.quiet = true;
  zeq::SetFrontend(&quietFrontend);
  // The marker leads, so that the walk is reached for most inputs.
  static const uint8_t kMarker[] = {'Z', 'e', 'q', '!', 0x1A, 0x07, 0x00};
  const char* name = archive.Fill(kMarker, sizeof kMarker, data, size);
  if (name == nullptr) return 0;

  zeq::fuzz::RunOneInput([&] {
    zeq::ReaderOptions options;
    options.headerKeys = &keys;
    zeq::ArchiveReader reader(&options);
    if (!reader.OpenArchive(name, nullptr)) return;
    zeq::DynArray<uint8_t> comment;
    zeq::DynArray<char16_t> wide;
    zeq::ReadComment(reader, comment, &wide);
    for (int i = 0; i < 10000 && reader.FetchHeader() != 0; ++i) {
      const zeq::FileEntry& sub = reader.subEntry;
      // Sub-block data that stays in this volume, is not encrypted (its key
      // would be asked for) and is small.
      if (reader.currentType == zeq::BlockType::Sub &&
          !sub.Has(zeq::EntryFlag::IntoNextVolume | zeq::EntryFlag::Encrypted) &&
          sub.unpackedLow <= (1u << 20)) {
        zeq::DynArray<uint8_t> subData;
        zeq::ReadSubBlockData(reader, &subData, nullptr);
      }
      reader.SkipToNextBlock();
    }
  });
  return 0;
}
