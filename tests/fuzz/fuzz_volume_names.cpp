// Volume names over arbitrary names: the next name of either style, again and
// again (numbers carry into new digits), never past the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/volume_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // First byte: the style and the buffer's capacity, so that the limits of
  // small buffers are reached too.
  const bool oldStyle = (data[0] & 1) != 0;
  const size_t capacity = (data[0] & 2) ? 1024 : 8 + (data[0] >> 2);
  // Exactly the capacity on the heap: a byte written past it is caught.
  std::unique_ptr<char[]> buffer(new char[capacity]());
  char* name = buffer.get();
  const size_t n = size - 1 < capacity - 1 ? size - 1 : capacity - 1;
  std::memcpy(name, data + 1, n);
  name[n] = '\0';
  for (int i = 0; i < 12; ++i) {
    zeq::MakeNextVolumeName(name, oldStyle, capacity);
    zeq::FindVolumeNumber(name);
  }
  return 0;
}
