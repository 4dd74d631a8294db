// Carry-less multiplication folding for CRC-32 on x86 processors that have it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

// True when the processor offers PCLMULQDQ and SSE4.1.
bool HaveClmulCrc();

// Updates the running value over `size` bytes; `size` is a multiple of 16
// and at least 64. Same result as the table form.
uint32_t UpdateCrc32Clmul(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace zeq
