#include "zeqpack/lib/meter/work_meter.h"

#include <algorithm>
#include <atomic>

namespace zeq::work {

namespace {

std::atomic<uint64_t> total{0};
std::atomic<uint64_t> completed{0};  // items done
std::atomic<uint64_t> itemSize{0};
std::atomic<uint64_t> itemDone{0};

}  // namespace

void Start(uint64_t bytes) {
  total = bytes;
  completed = 0;
  itemSize = 0;
  itemDone = 0;
}

void BeginItem(uint64_t size) {
  itemDone = 0;
  itemSize = size;
}

void Advance(uint64_t bytes) {
  itemDone.fetch_add(bytes, std::memory_order_relaxed);
}

void EndItem() {
  completed += itemSize.exchange(0);
  itemDone = 0;
}

uint64_t Done() {
  return completed + std::min<uint64_t>(itemDone, itemSize);
}

uint64_t Total() {
  return total;
}

}  // namespace zeq::work
