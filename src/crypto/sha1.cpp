/*
 * SHA-1 over a running context: Sha1Init sets the state, Sha1Update buffers partial blocks and
 * compresses whole ones, and Sha1Final pads, appends the bit length, copies out the state and
 * zeroes the context. Compression runs through compressFn, which is chosen once during static
 * initialisation. With preserveInput clear, whole blocks compressed straight from the caller's
 * data are then byte-reversed word by word, while blocks assembled in the context buffer never
 * are.
 */
#include "crypto/sha1.h"

#include <cstring>

namespace zeq {

namespace {

inline uint32_t Rotl(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

inline uint32_t LoadBigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Every 32-bit word of the block byte-reversed where it lies.
void ReverseWords(uint8_t* block) {
  for (int i = 0; i < 64; i += 4) {
    uint8_t a = block[i], b = block[i + 1];
    block[i] = block[i + 3];
    block[i + 1] = block[i + 2];
    block[i + 2] = b;
    block[i + 3] = a;
  }
}

Sha1CompressFn ChooseCompress() {
  Sha1CompressFn fast = Sha1CompressFast();
  return fast != nullptr ? fast : Sha1CompressPortable;
}

// Set once during static initialisation, so later calls never test the processor again.
const Sha1CompressFn compressFn = ChooseCompress();

// One block from the caller's data: hashed as it is, and with the flag clear
// left byte-reversed word by word as the reading of its words leaves it.
inline void HashCallerBlocks(uint32_t state[5], uint8_t* data, size_t blocks, bool preserveInput) {
  compressFn(state, data, blocks);
  if (!preserveInput) {
    for (size_t b = 0; b < blocks; ++b) ReverseWords(data + 64 * b);
  }
}

}  // namespace

void Sha1CompressPortable(uint32_t state[5], const uint8_t* data, size_t blocks) {
  for (; blocks != 0; --blocks, data += 64) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian(data + 4 * i);
    // Expands the 16 loaded words to 80, each one the rotated XOR of four earlier words.
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    // One round: the new a sums rotated a, the round function, e, the constant and the schedule
    // word, and the other words shift down with b rotated into c.
    auto step = [&](uint32_t f, uint32_t k, uint32_t wi) {
      uint32_t t = Rotl(a, 5) + f + e + k + wi;
      e = d;
      d = c;
      c = Rotl(b, 30);
      b = a;
      a = t;
    };
    for (int i = 0; i < 20; ++i) step((b & c) | (~b & d), 0x5A827999u, w[i]);
    for (int i = 20; i < 40; ++i) step(b ^ c ^ d, 0x6ED9EBA1u, w[i]);
    for (int i = 40; i < 60; ++i) step((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, w[i]);
    for (int i = 60; i < 80; ++i) step(b ^ c ^ d, 0xCA62C1D6u, w[i]);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
}

void Sha1Compress(uint32_t state[5], const uint8_t* data, size_t blocks) {
  compressFn(state, data, blocks);
}

void Sha1Init(Sha1Context& context) {
  context.state[0] = 0x67452301u;
  context.state[1] = 0xEFCDAB89u;
  context.state[2] = 0x98BADCFEu;
  context.state[3] = 0x10325476u;
  context.state[4] = 0xC3D2E1F0u;
  context.count[0] = context.count[1] = 0;
}

void Sha1Update(Sha1Context& context, uint8_t* data, size_t count, bool preserveInput) {
  // Bytes already waiting in the buffer, taken as the byte count modulo 64 from the bit count.
  uint32_t used = (context.count[0] >> 3) & 63;
  uint32_t low = context.count[0] + static_cast<uint32_t>(count << 3);
  if (low < context.count[0]) ++context.count[1];
  context.count[0] = low;
  context.count[1] += static_cast<uint32_t>(static_cast<uint64_t>(count) >> 29);
  // Example: with 60 bytes buffered, 10 new ones complete the buffer with 4, hash no whole caller
  // block and buffer the last 6.
  if (used + count < 64) {
    if (count != 0) std::memcpy(context.buffer + used, data, count);
    return;
  }
  size_t first = 64 - used;
  std::memcpy(context.buffer + used, data, first);
  compressFn(context.state, context.buffer, 1);
  size_t blocks = (count - first) / 64;
  if (blocks != 0) HashCallerBlocks(context.state, data + first, blocks, preserveInput);
  size_t done = first + 64 * blocks;
  if (count > done) std::memcpy(context.buffer, data + done, count - done);
}

void Sha1Final(Sha1Context& context, uint32_t digest[5], bool preserveInput) {
  // The bit count, high byte first, captured before padding changes it.
  uint8_t length[8];
  for (int i = 0; i < 4; ++i) {
    length[i] = static_cast<uint8_t>(context.count[1] >> (24 - 8 * i));
    length[4 + i] = static_cast<uint8_t>(context.count[0] >> (24 - 8 * i));
  }
  uint8_t pad = 0x80;
  Sha1Update(context, &pad, 1, preserveInput);
  pad = 0;
  while ((context.count[0] & 511) != 448) Sha1Update(context, &pad, 1, preserveInput);
  Sha1Update(context, length, 8, preserveInput);
  std::memcpy(digest, context.state, sizeof context.state);
  // Volatile stores, so the wipe of the context and the length is kept.
  volatile uint8_t* wipe = reinterpret_cast<volatile uint8_t*>(&context);
  for (size_t i = 0; i < sizeof context; ++i) wipe[i] = 0;
  volatile uint8_t* wipeLength = length;
  for (size_t i = 0; i < sizeof length; ++i) wipeLength[i] = 0;
}

}  // namespace zeq
