// Packs the data of one file entry: the LZ stream at the archive's level, or
// the bytes as they are when compression does not pay. In a solid archive
// every entry continues one encoder state, so entries are never taken back
// out of the stream once encoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "archive/block_format.h"

namespace zeq {

class LzEncoder;

inline constexpr uint8_t kStoredVersion = 20;
inline constexpr uint8_t kLzVersion = 29;

struct PackedEntry {
  uint8_t method = kMethodStored;
  uint8_t needVersion = kStoredVersion;
  // The decoder continues the previous compressed entry's window and tables.
  bool solidEntry = false;
  // The packed bytes; empty for a stored entry, whose data is the input itself.
  std::vector<uint8_t> packed;

  bool Stored() const { return method == kMethodStored; }
};

class EntryEncoder {
 public:
  // Smaller files are stored outside solid archives: the code tables alone
  // take more room than such a file.
  static constexpr size_t kMinPackable = 32;

  // `level` 0 stores everything; 1..5 are the LZ levels.
  EntryEncoder(int level, bool solid);
  ~EntryEncoder();
  EntryEncoder(const EntryEncoder&) = delete;
  EntryEncoder& operator=(const EntryEncoder&) = delete;

  void Encode(const uint8_t* data, size_t size, PackedEntry& out);

  int Level() const { return level_; }
  bool Solid() const { return solid_; }

 private:
  int level_;
  bool solid_;
  bool streamStarted_ = false;     // a compressed entry has been written
  std::unique_ptr<LzEncoder> lz_;  // made on first use: its tables are large
};

}  // namespace zeq
