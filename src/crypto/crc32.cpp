/*
 * Computes the reflected CRC-32 in one pass. It goes byte by byte until the pointer is 8-aligned,
 * uses carry-less multiplication for runs of 64 bytes or more unless forced off, and eight tables
 * taking eight bytes per step. Single bytes finish the tail. Entry 1 of the first table is nonzero
 * only once the tables are built.
 */
#include "crypto/crc32.h"

#include <cstring>

#include "base/byte_order.h"
#include "crypto/crc32_clmul.h"

namespace zeq {

namespace {

// Eight tables for the eight-byte stride: gTables[k][i] is the CRC of byte i
// followed by k zero bytes.
uint32_t gTables[8][256];

bool gTableForm = false;

}  // namespace

void BuildCrcTable() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    gTables[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i) {
    for (int k = 1; k < 8; ++k) {
      uint32_t prev = gTables[k - 1][i];
      // Each table adds one more zero byte by shifting the previous table's entry on through table
      // 0.
      gTables[k][i] = gTables[0][prev & 0xFF] ^ (prev >> 8);
    }
  }
}

void ForceCrcTableForm(bool force) {
  gTableForm = force;
}

bool CrcUsesClmul() {
  return !gTableForm && HaveClmulCrc();
}

const uint32_t* CrcTable() {
  if (gTables[0][1] == 0) BuildCrcTable();
  return gTables[0];
}

uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t size) {
  if (gTables[0][1] == 0) BuildCrcTable();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const uint32_t* t0 = gTables[0];
  for (; size > 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0; --size, ++p) {
    crc = t0[(crc ^ *p) & 0xFF] ^ (crc >> 8);
  }
  // Long runs go to carry-less multiplication folding where the processor has it.
  if (size >= 64 && CrcUsesClmul()) {
    // Only a multiple of 16 is folded, as the folding routine requires: 100 bytes fold 96 and
    // leave 4.
    size_t bulk = size & ~static_cast<size_t>(15);
    crc = UpdateCrc32Clmul(crc, p, bulk);
    p += bulk;
    size -= bulk;
  }
  for (; size >= 8; size -= 8, p += 8) {
    uint32_t a = LoadLe32(p) ^ crc;
    uint32_t b = LoadLe32(p + 4);
    // The first byte uses table 7, since seven bytes still follow it, and the last byte uses table
    // 0.
    crc = gTables[7][a & 0xFF] ^ gTables[6][(a >> 8) & 0xFF] ^ gTables[5][(a >> 16) & 0xFF] ^
          gTables[4][a >> 24] ^ gTables[3][b & 0xFF] ^ gTables[2][(b >> 8) & 0xFF] ^
          gTables[1][(b >> 16) & 0xFF] ^ gTables[0][b >> 24];
  }
  for (; size > 0; --size, ++p) crc = t0[(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace zeq
