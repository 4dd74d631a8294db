#include "platform/secret.h"

#include <windows.h>

// RtlGenRandom, exported by advapi32 under this name.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

namespace zeq::os {

bool FillRandom(void* data, size_t size) {
  unsigned char* p = static_cast<unsigned char*>(data);
  while (size > 0) {
    ULONG n = size > 0x10000 ? 0x10000 : static_cast<ULONG>(size);
    if (!SystemFunction036(p, n)) return false;
    p += n;
    size -= n;
  }
  return true;
}

// The Windows module asks through its dialog instead.
SecretResult ReadSecretLine(const char* /*prompt*/, char* out, size_t capacity) {
  if (capacity > 0) out[0] = '\0';
  return SecretResult::NoInput;
}

bool HasControllingTerminal() {
  return false;
}

}  // namespace zeq::os
