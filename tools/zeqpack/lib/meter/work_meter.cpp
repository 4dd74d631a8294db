#include "zeqpack/lib/meter/work_meter.h"

#include <algorithm>
#include <atomic>

namespace zeq::work {

namespace {

// Each thread that packs items counts its current one in a slot of its own,
// so that items packed side by side each count at most their size.
struct ItemSlot {
  std::atomic<uint64_t> size{0};
  std::atomic<uint64_t> done{0};
};
constexpr int kSlots = 64;

std::atomic<uint64_t> total{0};
std::atomic<uint64_t> completed{0};  // items done
ItemSlot slots[kSlots];
std::atomic<int> slotsTaken{0};
thread_local int threadSlot = -1;

ItemSlot& Mine() {
  return slots[ThreadSlot()];
}

}  // namespace

int ThreadSlot() {
  if (threadSlot < 0) threadSlot = slotsTaken.fetch_add(1) % kSlots;
  return threadSlot;
}

void UseSlot(int slot) {
  threadSlot = slot;
}

void Start(uint64_t bytes) {
  total = bytes;
  completed = 0;
  for (ItemSlot& s : slots) {
    s.size = 0;
    s.done = 0;
  }
}

void BeginItem(uint64_t size) {
  ItemSlot& s = Mine();
  s.done = 0;
  s.size = size;
}

void Advance(uint64_t bytes) {
  Mine().done.fetch_add(bytes, std::memory_order_relaxed);
}

void EndItem() {
  ItemSlot& s = Mine();
  completed += s.size.exchange(0);
  s.done = 0;
}

uint64_t Done() {
  uint64_t sum = completed;
  for (const ItemSlot& s : slots) sum += std::min<uint64_t>(s.done, s.size);
  return sum;
}

uint64_t Total() {
  return total;
}

}  // namespace zeq::work
