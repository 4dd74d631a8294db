// SHA-1 (FIPS 180-1), the hash behind the password keys.
//
// With `preserveInput` clear, whole 64-byte blocks hashed straight from the
// caller's data are left with every 32-bit word byte-reversed; the key
// derivation of older archives hashes its seed again after that and depends
// on it. With the flag set the caller's data is never changed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeq {

struct Sha1Context {
  uint32_t state[5];
  uint32_t count[2];  // message bits hashed so far, low word first
  uint8_t buffer[64];
};

void Sha1Init(Sha1Context& context);
void Sha1Update(Sha1Context& context, uint8_t* data, size_t count, bool preserveInput);
// Writes the five state words (the standard digest is them, high byte first)
// and wipes the context.
void Sha1Final(Sha1Context& context, uint32_t digest[5], bool preserveInput);

// The compression function over `blocks` consecutive 64-byte blocks, words
// read high byte first. Chosen once: SHA instructions where the processor
// has them, else the portable form.
void Sha1Compress(uint32_t state[5], const uint8_t* data, size_t blocks);
void Sha1CompressPortable(uint32_t state[5], const uint8_t* data, size_t blocks);
// Null when the processor lacks the instructions.
using Sha1CompressFn = void (*)(uint32_t state[5], const uint8_t* data, size_t blocks);
Sha1CompressFn Sha1CompressFast();

}  // namespace zeq
