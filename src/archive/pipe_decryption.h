// Keys a data pipe for the entry it is about to carry.
#pragma once

namespace zeq {

class DataPipe;
struct FileEntry;

// The pipe decrypts when the entry is encrypted and the password is not
// empty; the entry's version and salt give the key. Versions below 29 use an
// older cipher this program does not have: no key is derived and their data
// fails its check.
void SetPipeDecryption(DataPipe& pipe, const FileEntry& entry, const char* password);

}  // namespace zeq
