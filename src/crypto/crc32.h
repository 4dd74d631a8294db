// CRC-32 (ISO 3309, reflected polynomial 0xEDB88320).
// UpdateCrc32 neither complements on entry nor on exit: callers start at
// 0xFFFFFFFF and complement the final value themselves.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

// Fills the process-wide table; building it again yields the same table.
void BuildCrcTable();

// The table, built on first use.
const uint32_t* CrcTable();

uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t size);

// Keeps UpdateCrc32 on the table form even where carry-less multiplication
// is there, so that one machine can check both forms.
void ForceCrcTableForm(bool force);

// True when UpdateCrc32 hands long runs to carry-less multiplication.
bool CrcUsesClmul();

// Standard CRC-32 of a buffer: start 0xFFFFFFFF, complemented result.
inline uint32_t Crc32Of(const void* data, size_t size) {
  return ~UpdateCrc32(0xFFFFFFFFu, data, size);
}

}  // namespace zeq
