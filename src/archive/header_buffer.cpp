/*
 * Holds one header's bytes as they are loaded and hands them out as little-endian fields. A read
 * past loaded gives zeros while readPos still moves, so the parser's offsets stay in step with the
 * header layout. With a decryptor, Load reads and decrypts whole cipher units but adds only the
 * bytes asked for to loaded, and the rest serve the next Load.
 */
#include "archive/header_buffer.h"

#include <algorithm>
#include <cstring>

#include "archive/block_format.h"
#include "crypto/crc32.h"
#include "file/disk_file.h"

namespace zeq {

namespace {

// Grows the buffer to `size` bytes; new bytes are zero until read.
void GrowTo(DynArray<uint8_t>& bytes, uint32_t size) {
  int32_t old = bytes.Count();
  if (static_cast<uint32_t>(old) >= size) return;
  bytes.SetCount(static_cast<int32_t>(size));
  std::memset(bytes.Items() + old, 0, size - static_cast<uint32_t>(old));
}

}  // namespace

void HeaderBuffer::Load(uint32_t n) {
  if (n == 0) return;
  if (decryptor == nullptr) {
    GrowTo(bytes, loaded + n);
    int32_t got = file.Read(bytes.Items() + loaded, n);
    if (got > 0) loaded += static_cast<uint32_t>(got);
    return;
  }
  // Encrypted headers come in whole cipher units; what a previous unit
  // already holds is available without reading.
  uint32_t end = static_cast<uint32_t>(bytes.Count());
  uint32_t available = end - loaded;
  if (n <= available) {
    loaded += n;
    return;
  }
  uint32_t shortfall = n - available;
  // Rounds the missing bytes up to whole units: with 16-byte units and 5 bytes short, 16 are read
  // and decrypted and 11 stay for later.
  uint32_t grow = (shortfall + kCipherUnit - 1) / kCipherUnit * kCipherUnit;
  GrowTo(bytes, end + grow);
  int32_t got = file.Read(bytes.Items() + end, grow);
  decryptor->DecryptUnits(bytes.Items() + end, grow);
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
  if (inside != 0) std::memcpy(out, bytes.Items() + readPos, inside);
  if (inside < count) std::memset(out + inside, 0, count - inside);
  readPos += count;
}

uint16_t HeaderBuffer::HeaderCheck(bool partial) const {
  uint32_t end = partial ? std::min(readPos, loaded) : loaded;
  if (end <= 2) return 0;
  // Starts at byte 2, so the first two bytes are outside the check; the CRC is finished by
  // inverting and then cut to its low 16 bits.
  uint32_t crc = ~UpdateCrc32(0xFFFFFFFFu, bytes.Items() + 2, end - 2);
  return static_cast<uint16_t>(crc & 0xFFFF);
}

}  // namespace zeq
