// The text every installer module carries, by which zeqpack tells one of its
// own modules from any other file given to -sfx.
#pragma once

namespace zeq {

extern const char kModuleSignature[];

// Takes the signature's address into a volatile variable, so that neither
// the linker's removal of unused sections nor stripping drops it.
void KeepModuleSignature();

}  // namespace zeq
