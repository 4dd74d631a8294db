// Packs the files of an archive whose entries are coded each on its own (not
// solid) on worker threads, ahead of the writer. The order of packing cannot
// change a byte of the archive; the writer takes the results in item order.
// The input read ahead is bounded, so a tree of large files does not all sit
// in memory at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "zeqpack/lib/archive/tree_scan.h"
#include "zeqpack/lib/coding/entry_encoder.h"

namespace zeq {

// A file read whole and coded.
struct PackedItem {
  // Reading: false with the cause when the file could not be read whole.
  bool read = false;
  bool opened = false;
  bool readError = false;
  int error = 0;
  std::vector<uint8_t> data;
  uint32_t crc = 0;
  PackedEntry packed;
};

// Reads `item` whole into `out`, codes it with `encoder` and takes its CRC.
void PackItem(const TreeItem& item, EntryEncoder& encoder, PackedItem& out);

// Workers that a level's encoders in memory allow beside each other, at most
// `threads` (0: one per processor).
unsigned PackWorkers(int level, const CodingOptions& coding, unsigned threads);

class PackAhead {
 public:
  // Packs the items of `items` that `order` lists (indices, rising).
  PackAhead(const std::vector<TreeItem>& items, std::vector<size_t> order, int level,
            const CodingOptions& coding, unsigned workers, uint64_t bytesAhead);
  // Waits for the items being packed; no new ones are begun.
  ~PackAhead();
  PackAhead(const PackAhead&) = delete;
  PackAhead& operator=(const PackAhead&) = delete;

  // Whether item `index` of the list is one of `order`.
  bool Has(size_t index) const;
  // Item `index` (one of `order`), once packed. Items are taken in order.
  void Take(size_t index, PackedItem& out);

 private:
  void Work();

  const std::vector<TreeItem>& items_;
  std::vector<size_t> order_;
  int level_;
  CodingOptions coding_;
  uint64_t bytesAhead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;        // next of order_ to hand to a worker
  uint64_t inFlight_ = 0;  // input bytes handed out and not yet taken
  bool stop_ = false;
  std::map<size_t, PackedItem> done_;
  std::vector<std::thread> workers_;
};

}  // namespace zeq
