// Builds an archive file from a list of tree items, streaming each file's
// data: marker, main header, one header per item followed by its data, end
// header. An installer is the module's bytes followed by the archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "zeqpack/lib/tree_names.h"
#include "zeqpack/lib/tree_scan.h"

namespace zeq {

struct BuildOptions {
  NameForm nameForm = NameForm::Auto;
  bool forceLargeSizes = false;
  bool storeExtTime = true;  // modification, creation and access with fractions
  // Compression level 0..5; only 0 (stored) exists so far. Levels map onto
  // the methods 0x30..0x35 once an encoder is wired in here.
  int level = 0;
};

class ArchiveBuilder {
 public:
  explicit ArchiveBuilder(const BuildOptions& options) : options_(options) {}
  ~ArchiveBuilder();
  ArchiveBuilder(const ArchiveBuilder&) = delete;
  ArchiveBuilder& operator=(const ArchiveBuilder&) = delete;

  // Creates the output; with a module path its bytes come first.
  bool Begin(const std::string& path, const std::string& modulePath = {});
  bool Add(const TreeItem& item);
  bool Finish();

  const std::string& LastError() const { return error_; }

 private:
  bool Fail(const std::string& message);
  bool WriteBytes(const void* data, size_t size);

  BuildOptions options_;
  std::FILE* out_ = nullptr;
  std::string installerPath_;  // set when a module leads the archive
  std::string error_;
};

}  // namespace zeq
