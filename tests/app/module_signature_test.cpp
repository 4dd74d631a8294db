// The modules carry the signature that zeqpack looks for before it writes
// an installer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/module_signature.h"
#include "zeqpack/lib/archive/output_checks.h"

namespace zeq {
namespace {

TEST(ModuleSignature, IsWhatTheArchiverLooksFor) {
  std::string path =
      (std::filesystem::temp_directory_path() / "zeq-module-signature-test").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "program bytes %s more bytes", kModuleSignature);
  std::fclose(f);
  std::string message;
  EXPECT_EQ(CheckModule(path, message), ModuleCheck::Ok) << message;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace zeq
