#include "archive/entry_name.h"

#include <cstring>

#include "base/charset.h"
#include "base/unicode_name.h"

namespace zeq {

void DecodeEntryName(FileEntry& entry, const uint8_t* field, uint32_t size) {
  entry.wideName[0] = 0;
  if (!entry.Has(EntryFlag::UnicodeName)) return;
  const void* zero = std::memchr(field, 0, size);
  if (zero == nullptr) {
    // Without a zero byte the whole field is UTF-8; the narrow (OEM) name is
    // made from it.
    char utf8[kMaxNameField + 1];
    std::memcpy(utf8, field, size);
    utf8[size] = '\0';
    DecodeUtf8(utf8, entry.wideName, kNameCapacity - 1);
    if (WideToAnsi(entry.wideName, entry.name, kNameCapacity - 1)) {
      AnsiToOemInPlace(entry.name);
    } else {
      entry.name[0] = '\0';
    }
  } else {
    // The narrow name, a zero, then the packed form of the wide name.
    size_t narrowLength = static_cast<size_t>(static_cast<const uint8_t*>(zero) - field);
    PackedNameState state;
    DecodePackedName(state, entry.name, field + narrowLength + 1, size - narrowLength - 1,
                     entry.wideName, kNameCapacity);
  }
  if (entry.wideName[0] == 0) entry.flags &= static_cast<uint16_t>(~EntryFlag::UnicodeName);
}

void ShownEntryName(const char* oemName, char* out, int capacity) {
  if (capacity <= 0) return;
  size_t n = std::strlen(oemName);
  if (n >= static_cast<size_t>(capacity)) n = static_cast<size_t>(capacity) - 1;
  std::memcpy(out, oemName, n);
  out[n] = '\0';
}

}  // namespace zeq
