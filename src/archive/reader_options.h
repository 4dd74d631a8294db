// What the archive reader needs from the options in force.
#pragma once

#include "archive/header_cipher.h"

namespace zeq {

struct ReaderOptions {
  // The archive may be written by others while it is read.
  bool shareWrite = false;
  // Asks for the password and keys the header cipher; without one, an
  // archive with encrypted headers cannot be walked.
  HeaderKeySource* headerKeys = nullptr;
  // Decrypts encrypted sub-block data (comments, streams); nothing is asked
  // for it: null or empty leaves such data unread.
  const char* password = nullptr;
};

}  // namespace zeq
