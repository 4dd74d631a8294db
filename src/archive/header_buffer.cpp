#include "archive/header_buffer.h"

#include <algorithm>
#include <cstring>

#include "archive/block_format.h"
#include "crypto/crc32.h"
#include "extract/disk_file.h"

namespace zeq {

void HeaderBuffer::Load(uint32_t n) {
  if (n == 0) return;
  if (decryptor == nullptr) {
    size_t need = static_cast<size_t>(loaded) + n;
    if (bytes.size() < need) bytes.resize(need);
    int32_t got = file.Read(bytes.data() + loaded, n);
    if (got > 0) loaded += static_cast<uint32_t>(got);
    return;
  }
  // Encrypted headers come in whole cipher units; what a previous unit
  // already holds is available without reading.
  size_t available = bytes.size() - loaded;
  if (n <= available) {
    loaded += n;
    return;
  }
  size_t shortfall = n - available;
  size_t grow = (shortfall + kCipherUnit - 1) / kCipherUnit * kCipherUnit;
  size_t end = bytes.size();
  bytes.resize(end + grow);
  int32_t got = file.Read(bytes.data() + end, grow);
  decryptor->DecryptUnits(bytes.data() + end, grow);
  if (got > 0) loaded += n;
}

uint8_t HeaderBuffer::GetByte() {
  uint8_t value = readPos < loaded ? bytes[readPos] : 0;
  ++readPos;
  return value;
}

uint16_t HeaderBuffer::GetU16() {
  uint16_t low = GetByte();
  uint16_t high = GetByte();
  return static_cast<uint16_t>(low | (high << 8));
}

uint32_t HeaderBuffer::GetU32() {
  uint32_t low = GetU16();
  uint32_t high = GetU16();
  return low | (high << 16);
}

void HeaderBuffer::GetBytes(void* to, uint32_t count) {
  uint8_t* out = static_cast<uint8_t*>(to);
  uint32_t inside = readPos < loaded ? std::min(count, loaded - readPos) : 0;
  if (inside != 0) std::memcpy(out, bytes.data() + readPos, inside);
  if (inside < count) std::memset(out + inside, 0, count - inside);
  readPos += count;
}

uint16_t HeaderBuffer::HeaderCheck(bool partial) const {
  uint32_t end = partial ? std::min(readPos, loaded) : loaded;
  if (end <= 2) return 0;
  uint32_t crc = ~UpdateCrc32(0xFFFFFFFFu, bytes.data() + 2, end - 2);
  return static_cast<uint16_t>(crc & 0xFFFF);
}

}  // namespace zeq
