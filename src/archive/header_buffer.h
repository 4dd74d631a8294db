// One header being parsed: loaded from the archive in steps (and decrypted
// when headers are encrypted), then taken field by field. Fields that lie
// beyond the loaded bytes read as zeros; nothing outside the buffer is read.
#pragma once

#include <cstdint>

#include "archive/header_cipher.h"
#include "base/dyn_array.h"

namespace zeq {

class DiskFile;

class HeaderBuffer {
 public:
  HeaderBuffer(DiskFile& file, HeaderDecryptor* decryptor) : file(file), decryptor(decryptor) {}

  // Makes n more header bytes available.
  void Load(uint32_t n);

  uint8_t GetByte();
  uint16_t GetU16();
  uint32_t GetU32();
  void GetBytes(void* to, uint32_t count);
  void Skip(uint32_t count) { readPos += count; }

  // Low 16 bits of the CRC-32 over bytes 2 .. loaded, or 2 .. readPos when
  // partial; 0 when no more than 2 bytes are covered.
  uint16_t HeaderCheck(bool partial) const;

  DynArray<uint8_t> bytes;
  DiskFile& file;
  uint32_t loaded = 0;
  uint32_t readPos = 0;
  HeaderDecryptor* decryptor = nullptr;
};

}  // namespace zeq
