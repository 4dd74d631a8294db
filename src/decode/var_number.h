// The variable-length numbers of filter records and filter bytecode: a 2-bit
// form selector, then 4, 8 (or a negative 8), 16 or 32 bits. Shared by the
// stream's bit reader and the reader over a copied record or program.
#pragma once

#include <cstdint>

namespace zeq {

template <class Reader>
inline uint32_t ReadVarNumberFrom(Reader& reader) {
  uint32_t w = reader.Peek16();
  switch (w >> 14) {
    case 0:
      reader.Skip(6);
      return (w >> 10) & 15;
    case 1:
      if ((w & 0x3C00) == 0) {
        reader.Skip(14);
        return 0xFFFFFF00u | ((w >> 2) & 0xFF);
      }
      reader.Skip(10);
      return (w >> 6) & 0xFF;
    case 2: {
      reader.Skip(2);
      uint32_t v = reader.Peek16();
      reader.Skip(16);
      return v;
    }
    default: {
      reader.Skip(2);
      uint32_t high = reader.Peek16();
      reader.Skip(16);
      uint32_t low = reader.Peek16();
      reader.Skip(16);
      return (high << 16) | low;
    }
  }
}

}  // namespace zeq
