#include "zeqpack/lib/lz/huffman_builder.h"

#include <algorithm>
#include <vector>

namespace zeq {

void BuildCodeLengths(const uint32_t* freqs, uint32_t count, uint32_t maxLength, uint8_t* lengths) {
  struct Node {
    uint64_t weight;
    int32_t parent;
  };
  std::vector<uint32_t> used;  // symbols with a frequency, rarest first
  for (uint32_t i = 0; i < count; ++i) {
    lengths[i] = 0;
    if (freqs[i] != 0) used.push_back(i);
  }
  if (used.empty()) return;
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    return;
  }
  std::stable_sort(used.begin(), used.end(),
                   [&](uint32_t a, uint32_t b) { return freqs[a] < freqs[b]; });

  // Two-queue Huffman: leaves in frequency order, internal nodes in order of
  // creation (which is also increasing weight).
  size_t n = used.size();
  std::vector<Node> nodes(2 * n - 1);
  for (size_t i = 0; i < n; ++i) nodes[i] = {freqs[used[i]], -1};
  size_t leaf = 0, inner = n, next = n;
  auto take = [&]() -> size_t {
    if (leaf < n && (inner >= next || nodes[leaf].weight <= nodes[inner].weight)) return leaf++;
    return inner++;
  };
  while (next < 2 * n - 1) {
    size_t a = take();
    size_t b = take();
    nodes[next] = {nodes[a].weight + nodes[b].weight, -1};
    nodes[a].parent = nodes[b].parent = static_cast<int32_t>(next);
    ++next;
  }
  // Depths from the root down (parents always come after children).
  std::vector<uint32_t> depth(2 * n - 1, 0);
  for (size_t i = 2 * n - 1; i-- > 0;) {
    if (nodes[i].parent >= 0) depth[i] = depth[nodes[i].parent] + 1;
  }

  // Count leaves per depth, clamp to maxLength and repair the Kraft sum.
  std::vector<uint32_t> perLength(std::max<uint32_t>(maxLength, 64) + 1, 0);
  for (size_t i = 0; i < n; ++i) perLength[std::min(depth[i], maxLength)]++;
  uint64_t kraft = 0;
  for (uint32_t L = 1; L <= maxLength; ++L) kraft += uint64_t{perLength[L]} << (maxLength - L);
  const uint64_t full = uint64_t{1} << maxLength;
  while (kraft > full) {
    // Move one leaf from maxLength down a level by splitting a shorter leaf.
    perLength[maxLength]--;
    for (uint32_t L = maxLength - 1; L > 0; --L) {
      if (perLength[L] != 0) {
        perLength[L]--;
        perLength[L + 1] += 2;
        break;
      }
    }
    kraft--;
  }
  // Most frequent symbols get the shortest codes.
  size_t k = n;
  for (uint32_t L = 1; L <= maxLength; ++L) {
    for (uint32_t c = perLength[L]; c > 0; --c) lengths[used[--k]] = static_cast<uint8_t>(L);
  }
}

uint64_t CodedBits(const uint32_t* freqs, const uint8_t* lengths, uint32_t count) {
  uint64_t bits = 0;
  for (uint32_t i = 0; i < count; ++i) bits += uint64_t{freqs[i]} * lengths[i];
  return bits;
}

}  // namespace zeq
