#include "zeqpack/lib/filters/filter_bytecode.h"

#include "crypto/crc32.h"
#include "zeqpack/lib/filters/bytecode_assembler.h"

namespace zeq {

namespace {

void FlipBit(std::vector<uint8_t>& code, uint32_t bit) {
  code[bit / 8] ^= uint8_t(0x80 >> (bit % 8));
}

uint32_t CrcWithChecksum(std::vector<uint8_t>& code) {
  SetBytecodeChecksum(code);
  return Crc32Of(code.data(), code.size());
}

}  // namespace

bool SolveBytecodeCrc(std::vector<uint8_t>& code, const std::vector<uint32_t>& freeBits,
                      uint32_t crc) {
  // With the checksum recomputed, the CRC is an affine function of the free
  // bits over GF(2): find each bit's effect, then eliminate.
  for (uint32_t bit : freeBits) {
    if (code[bit / 8] & (0x80 >> (bit % 8))) FlipBit(code, bit);
  }
  const uint32_t base = CrcWithChecksum(code);
  const size_t n = freeBits.size();
  std::vector<uint32_t> column(n);
  for (size_t k = 0; k < n; ++k) {
    FlipBit(code, freeBits[k]);
    column[k] = CrcWithChecksum(code) ^ base;
    FlipBit(code, freeBits[k]);
  }
  // Rows of the system: for each CRC bit, which free bits affect it.
  std::vector<std::vector<uint8_t>> rows(32, std::vector<uint8_t>(n + 1));
  const uint32_t want = crc ^ base;
  for (uint32_t r = 0; r < 32; ++r) {
    for (size_t k = 0; k < n; ++k) rows[r][k] = (column[k] >> r) & 1;
    rows[r][n] = (want >> r) & 1;
  }
  std::vector<int> pivotOfColumn(n, -1);
  uint32_t rank = 0;
  for (size_t k = 0; k < n && rank < 32; ++k) {
    uint32_t pick = rank;
    while (pick < 32 && rows[pick][k] == 0) ++pick;
    if (pick == 32) continue;
    std::swap(rows[pick], rows[rank]);
    for (uint32_t r = 0; r < 32; ++r) {
      if (r != rank && rows[r][k]) {
        for (size_t c = k; c <= n; ++c) rows[r][c] ^= rows[rank][c];
      }
    }
    pivotOfColumn[k] = int(rank);
    ++rank;
  }
  for (uint32_t r = rank; r < 32; ++r) {
    if (rows[r][n]) return false;
  }
  for (size_t k = 0; k < n; ++k) {
    if (pivotOfColumn[k] >= 0 && rows[pivotOfColumn[k]][n]) FlipBit(code, freeBits[k]);
  }
  return CrcWithChecksum(code) == crc;
}

std::vector<uint8_t> StandardFilterBytecode(StandardFilterKind kind) {
  const StandardFilterRow* row = nullptr;
  for (const StandardFilterRow& r : standardFilters) {
    if (r.kind == kind) row = &r;
  }
  if (row == nullptr) return {};
  // Static data only: a reader that did not recognise the program would run a
  // lone MOV between immediates made of the last bits and return. The last 40
  // data bits are free for the CRC.
  BytecodeAssembler assembler;
  const uint32_t dataSize = row->length - 3;
  assembler.SetConstData(std::vector<uint8_t>(dataSize, 0));
  std::vector<uint8_t> code = assembler.Finish();
  code.resize(row->length, 0);
  const uint32_t dataEnd = assembler.ConstDataBitOffset() + 8 * dataSize;
  std::vector<uint32_t> freeBits;
  for (uint32_t bit = dataEnd - 40; bit < dataEnd; ++bit) freeBits.push_back(bit);
  if (!SolveBytecodeCrc(code, freeBits, row->crc)) return {};
  return code;
}

}  // namespace zeq
