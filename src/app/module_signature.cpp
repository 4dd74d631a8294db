#include "app/module_signature.h"

namespace zeq {

// zeqpack looks for exactly these bytes; change both together.
const char kModuleSignature[] = "ZeqSfxModule:8d1f4a27";

namespace {
const char* volatile signatureInUse = nullptr;
}

void KeepModuleSignature() {
  signatureInUse = kModuleSignature;
}

}  // namespace zeq
