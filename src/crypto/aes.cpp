/*
 * Decrypts AES-128 in CBC mode using process-wide tables built on first use: the S-boxes, the
 * round constants and word tables that fold the inverse S-box, inverse row shift and InvMixColumns
 * into lookups. AesSetKey expands the key and, for decryption, turns round keys 1 to 9 into the
 * equivalent inverse cipher's form. AesDecryptCbc hands whole blocks to the AES-NI loop or the
 * portable one, chosen once. Both loops keep the chain in the decryptor, so consecutive calls
 * continue one stream.
 */
#include "crypto/aes.h"

#include <cstring>

namespace zeq {

namespace {

struct AesTables {
  uint8_t sbox[256];
  uint8_t inverseSbox[256];
  uint8_t roundConstants[10];
  // Inverse S-box and InvMixColumns for the byte in row r, as a column word
  // (row 0 in the low byte).
  uint32_t inverseRound[4][256];
  // InvMixColumns of a round-key byte in row r.
  uint32_t keyMix[4][256];
};

AesTables tables;

inline uint32_t Rotl(uint32_t x, int n) {
  // The n == 0 case avoids a shift by 32, which C++ leaves undefined.
  return n == 0 ? x : (x << n) | (x >> (32 - n));
}

// Bytes are read little-endian, so row 0 of a column lands in the low byte, as the tables expect.
inline uint32_t LoadWord(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

inline void StoreWord(uint8_t* p, uint32_t w) {
  p[0] = static_cast<uint8_t>(w);
  p[1] = static_cast<uint8_t>(w >> 8);
  p[2] = static_cast<uint8_t>(w >> 16);
  p[3] = static_cast<uint8_t>(w >> 24);
}

void BuildTablesNow() {
  uint8_t antilog[256], log[256];
  uint8_t x = 1;
  // Powers of the generator 3 fill log and antilog tables for the 255 nonzero field elements; mul
  // multiplies by adding logs modulo 255.
  for (int i = 0; i < 255; ++i) {
    antilog[i] = x;
    log[x] = static_cast<uint8_t>(i);
    // x * 3 in GF(2^8) modulo 0x11B.
    x = static_cast<uint8_t>(x ^ (x << 1) ^ ((x & 0x80) ? 0x1B : 0));
  }
  auto mul = [&](uint8_t a, uint8_t b) -> uint8_t {
    return a == 0 || b == 0 ? 0 : antilog[(log[a] + log[b]) % 255];
  };
  for (int b = 0; b < 256; ++b) {
    // The field inverse is the antilog of minus the log, and 0 maps to 0. The four rotations and
    // 0x63 form the standard affine transform.
    uint8_t inv = b == 0 ? 0 : antilog[(255 - log[b]) % 255];
    uint8_t s = inv;
    for (int k = 1; k <= 4; ++k) s ^= static_cast<uint8_t>((inv << k) | (inv >> (8 - k)));
    s ^= 0x63;
    tables.inverseSbox[s] = static_cast<uint8_t>(b);
    // The first entry is written last of all: it marks the tables as built.
    if (b != 0) tables.sbox[b] = s;
  }
  uint8_t rc = 1;
  for (int i = 0; i < 10; ++i) {
    tables.roundConstants[i] = rc;
    rc = static_cast<uint8_t>((rc << 1) ^ ((rc & 0x80) ? 0x1B : 0));
  }
  for (int b = 0; b < 256; ++b) {
    uint8_t v = static_cast<uint8_t>(b);
    // These are the InvMixColumns coefficients 0E 09 0D 0B for one byte; rotating by one byte per
    // row gives the column word for rows 1 to 3.
    uint32_t mix = uint32_t{mul(v, 0x0E)} | (uint32_t{mul(v, 0x09)} << 8) |
                   (uint32_t{mul(v, 0x0D)} << 16) | (uint32_t{mul(v, 0x0B)} << 24);
    uint8_t iv = tables.inverseSbox[b];
    uint32_t round = uint32_t{mul(iv, 0x0E)} | (uint32_t{mul(iv, 0x09)} << 8) |
                     (uint32_t{mul(iv, 0x0D)} << 16) | (uint32_t{mul(iv, 0x0B)} << 24);
    for (int r = 0; r < 4; ++r) {
      tables.keyMix[r][b] = Rotl(mix, 8 * r);
      tables.inverseRound[r][b] = Rotl(round, 8 * r);
    }
  }
  // The S-box value of 0 is 0x63, which is nonzero, so AesBuildTables treats the tables as built
  // only once every other entry is in place.
  tables.sbox[0] = 0x63;
}

AesCbcFn ChooseBlocks() {
  AesCbcFn fast = AesDecryptBlocksFast();
  return fast != nullptr ? fast : AesDecryptBlocksPortable;
}

}  // namespace

void AesBuildTables() {
  if (tables.sbox[0] == 0) BuildTablesNow();
}

const uint8_t* AesSbox() {
  AesBuildTables();
  return tables.sbox;
}

void AesSetKey(AesDecryptor& aes, const uint8_t key[16], int32_t mode, const uint8_t iv[16]) {
  AesBuildTables();
  aes.mode = mode;
  std::memcpy(aes.chain, iv, 16);
  uint8_t* w = &aes.roundKeys[0][0];
  std::memcpy(w, key, 16);
  for (int i = 4; i < 44; ++i) {
    uint8_t t[4];
    std::memcpy(t, w + 4 * (i - 1), 4);
    // Every fourth word is rotated, substituted and has the round constant XORed into its first
    // byte, giving the 44 schedule words of AES-128.
    if (i % 4 == 0) {
      uint8_t first = t[0];
      t[0] = static_cast<uint8_t>(tables.sbox[t[1]] ^ tables.roundConstants[i / 4 - 1]);
      t[1] = tables.sbox[t[2]];
      t[2] = tables.sbox[t[3]];
      t[3] = tables.sbox[first];
    }
    for (int j = 0; j < 4; ++j) w[4 * i + j] = static_cast<uint8_t>(w[4 * (i - 4) + j] ^ t[j]);
  }
  if (mode != kAesDecrypt) return;
  // With InvMixColumns applied to the middle keys, each decryption round can add its key after
  // InvMixColumns, as both block loops do.
  for (int round = 1; round <= 9; ++round) {
    for (int c = 0; c < 4; ++c) {
      uint8_t* k = aes.roundKeys[round] + 4 * c;
      StoreWord(k, tables.keyMix[0][k[0]] ^ tables.keyMix[1][k[1]] ^ tables.keyMix[2][k[2]] ^
                       tables.keyMix[3][k[3]]);
    }
  }
}

void AesDecryptBlocksPortable(AesDecryptor& aes, const uint8_t* in, size_t blocks, uint8_t* out) {
  const auto& T = tables.inverseRound;
  const uint8_t* inv = tables.inverseSbox;
  uint32_t rk[11][4];
  for (int r = 0; r < 11; ++r) {
    for (int c = 0; c < 4; ++c) rk[r][c] = LoadWord(aes.roundKeys[r] + 4 * c);
  }
  uint32_t chain[4];
  for (int c = 0; c < 4; ++c) chain[c] = LoadWord(aes.chain + 4 * c);
  for (; blocks != 0; --blocks, in += 16, out += 16) {
    uint32_t cipher[4], s[4];
    for (int c = 0; c < 4; ++c) {
      cipher[c] = LoadWord(in + 4 * c);
      // Decryption starts from the last round key.
      s[c] = cipher[c] ^ rk[10][c];
    }
    for (int round = 9; round >= 1; --round) {
      // Output column c takes row r from column c - r (inverse row shift).
      uint32_t t[4];
      for (int c = 0; c < 4; ++c) {
        t[c] = T[0][s[c] & 0xFF] ^ T[1][(s[(c + 3) & 3] >> 8) & 0xFF] ^
               T[2][(s[(c + 2) & 3] >> 16) & 0xFF] ^ T[3][s[(c + 1) & 3] >> 24] ^ rk[round][c];
      }
      for (int c = 0; c < 4; ++c) s[c] = t[c];
    }
    // The final round does only the inverse row shift and S-box, then adds key 0 and the previous
    // ciphertext.
    for (int c = 0; c < 4; ++c) {
      uint32_t p = uint32_t{inv[s[c] & 0xFF]} | (uint32_t{inv[(s[(c + 3) & 3] >> 8) & 0xFF]} << 8) |
                   (uint32_t{inv[(s[(c + 2) & 3] >> 16) & 0xFF]} << 16) |
                   (uint32_t{inv[s[(c + 1) & 3] >> 24]} << 24);
      // The chain takes the ciphertext before the output is written.
      StoreWord(out + 4 * c, p ^ rk[0][c] ^ chain[c]);
      chain[c] = cipher[c];
    }
  }
  // The last ciphertext block is stored as the chain for the next call.
  for (int c = 0; c < 4; ++c) StoreWord(aes.chain + 4 * c, chain[c]);
}

int64_t AesDecryptCbc(AesDecryptor& aes, const uint8_t* in, int64_t length, uint8_t* out) {
  if (in == nullptr || length <= 0) return 0;
  // The block loop is chosen once per process, on first call.
  static const AesCbcFn blocksFn = ChooseBlocks();
  size_t blocks = static_cast<size_t>(length) / kAesBlock;
  if (blocks != 0) blocksFn(aes, in, blocks, out);
  // Bytes past the last whole block are left untouched: a length of 40 decrypts two blocks and
  // returns 32.
  return static_cast<int64_t>(blocks * kAesBlock);
}

}  // namespace zeq
