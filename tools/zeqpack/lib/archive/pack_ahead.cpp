/*
 * Packs the listed items on worker threads ahead of a writer that takes them in turn. Each worker,
 * in Work, claims the next index of order_ under mutex_ once the read-ahead allowance has room. It
 * packs the file unlocked with its own encoder and stores the result in done_. Take waits for one
 * index, moves its result out and frees its bytes from the allowance, and every change is
 * signalled on changed_.
 */
#include "zeqpack/lib/archive/pack_ahead.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "crypto/crc32.h"
#include "zeqpack/lib/meter/work_meter.h"

namespace zeq {

namespace {

// What the encoders of all workers may hold together.
constexpr uint64_t kEncoderBudget = uint64_t{1} << 30;
// An encoder's tables beside a PPM model (the LZ match finder, trial outputs).
constexpr uint64_t kEncoderBase = uint64_t{64} << 20;
constexpr unsigned kMaxWorkers = 8;

}  // namespace

void PackItem(const TreeItem& item, EntryEncoder& encoder, PackedItem& out) {
  std::FILE* in = std::fopen(item.sourcePath.c_str(), "rb");
  if (in == nullptr) {
    // Only error is set and opened stays false, which tells a failed open apart from a failed
    // read.
    out.error = errno;
    return;
  }
  out.opened = true;
  out.data.resize(item.size);
  errno = 0;
  size_t n = std::fread(out.data.data(), 1, out.data.size(), in);
  out.error = errno;
  out.readError = std::ferror(in) != 0;
  std::fclose(in);
  // A short read, as from a file that shrank since the scan, leaves read false and nothing coded.
  if (out.readError || n != out.data.size()) return;
  out.read = true;
  encoder.Encode(out.data.data(), out.data.size(), out.packed);
  out.crc = Crc32Of(out.data.data(), out.data.size());
}

unsigned PackWorkers(int level, const CodingOptions& coding, unsigned threads) {
  if (threads == 0)
    threads = std::min(std::max(std::thread::hardware_concurrency(), 1u), kMaxWorkers);
  uint64_t each = kEncoderBase;
  if (level >= kPpmTextLevel || coding.method == MethodChoice::Ppm) {
    int mb = std::max({coding.ppm.memoryMb, coding.bestText.memoryMb, coding.bestBinary.memoryMb});
    each += static_cast<uint64_t>(mb) << 20;
  }
  // Example: PPM with 192 MB gives each 256 MiB, so 4 workers fit in the 1 GiB budget. The floor
  // of 1 still allows one worker when a single encoder alone exceeds the budget.
  uint64_t fit = std::max<uint64_t>(kEncoderBudget / each, 1);
  return static_cast<unsigned>(std::min<uint64_t>(threads, fit));
}

PackAhead::PackAhead(const std::vector<TreeItem>& items, std::vector<size_t> order, int level,
                     const CodingOptions& coding, unsigned workers, uint64_t bytesAhead)
    : items_(items),
      order_(std::move(order)),
      level_(level),
      coding_(coding),
      bytesAhead_(bytesAhead) {
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

PackAhead::~PackAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void PackAhead::Work() {
  std::unique_ptr<EntryEncoder> encoder;
  std::unique_lock lock(mutex_);
  for (;;) {
    // The next item goes out when the bytes read ahead leave room for it, or
    // when nothing is out: the writer may be waiting for it.
    changed_.wait(lock, [this] {
      // Example: with 64 MiB allowed and 50 MiB out, a 20 MiB item waits. With nothing out, even a
      // 100 MiB item goes, so one large file cannot stall the writer.
      return stop_ || next_ == order_.size() || inFlight_ == 0 ||
             inFlight_ + items_[order_[next_]].size <= bytesAhead_;
    });
    if (stop_ || next_ == order_.size()) return;
    size_t index = order_[next_++];
    inFlight_ += items_[index].size;
    lock.unlock();
    // The encoder is built on the worker's first item and reused for its later ones.
    if (encoder == nullptr) encoder = std::make_unique<EntryEncoder>(level_, false, coding_);
    PackedItem result;
    work::BeginItem(items_[index].size);
    PackItem(items_[index], *encoder, result);
    work::EndItem();
    lock.lock();
    done_.emplace(index, std::move(result));
    changed_.notify_all();
  }
}

bool PackAhead::Has(size_t index) const {
  // binary_search relies on order_ rising.
  return std::binary_search(order_.begin(), order_.end(), index);
}

void PackAhead::Take(size_t index, PackedItem& out) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this, index] { return done_.count(index) != 0; });
  auto it = done_.find(index);
  out = std::move(it->second);
  done_.erase(it);
  // Bytes count against the allowance until they are taken, so finished results waiting in done_
  // also hold it.
  inFlight_ -= items_[index].size;
  lock.unlock();
  changed_.notify_all();
}

}  // namespace zeq
