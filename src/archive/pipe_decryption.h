// Keys a data pipe for the entry it is about to carry.
#pragma once

#include <cstdint>

namespace zeq {

class DataPipe;

// The pipe decrypts when `version` is non-zero and the password is not
// empty. Versions below 29 use an older cipher this program does not have:
// no key is derived and their data fails its check. `salt` is 8 bytes or null.
void SetPipeDecryption(DataPipe& pipe, int32_t version, const char* password, bool preserveInput,
                       const uint8_t* salt);

}  // namespace zeq
