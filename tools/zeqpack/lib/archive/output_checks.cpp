#include "zeqpack/lib/archive/output_checks.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "archive/archive_reader.h"
#include "archive/block_format.h"

namespace zeq {

namespace {

namespace fs = std::filesystem;

// The installer reads its first bytes, then searches one buffer for the
// marker: an archive behind a larger module is never found.
constexpr size_t kModuleLimit = kMarkerSearchRead;
constexpr size_t kArchiveSearch = kMarkerSearchBuffer + kMarkerSize + 16;

// The signature the modules carry (src/app/module_signature.cpp), kept here
// reversed so that this program is not taken for a module itself.
constexpr char kSignatureReversed[] = "72a4f1d8:eludoMxfSqeZ";

std::string Signature() {
  std::string s(kSignatureReversed);
  std::reverse(s.begin(), s.end());
  return s;
}

bool ReadHead(const std::string& path, size_t limit, std::vector<uint8_t>& data, bool& whole) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  data.resize(limit + 1);
  size_t n = std::fread(data.data(), 1, data.size(), f);
  bool failed = std::ferror(f) != 0;
  int error = errno;
  std::fclose(f);
  if (failed) {
    errno = error != 0 ? error : EIO;
    return false;
  }
  whole = n <= limit;
  data.resize(std::min(n, limit));
  return true;
}

bool HoldsArchive(const std::vector<uint8_t>& data) {
  const uint8_t* begin = data.data();
  const uint8_t* end = begin + data.size();
  const uint8_t* marker = kArchiveMarker;
  for (const uint8_t* p = begin; (p = std::search(p, end, marker, marker + kMarkerSize)) != end;
       ++p) {
    // The marker's bytes as a constant in a program are not an archive.
    if (end - p > kMarkerSize + 2 && p[kMarkerSize + 2] == BlockType::Main) return true;
  }
  return false;
}

fs::path Resolved(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? fs::path(path).lexically_normal() : p;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

std::string InputHolding(const std::string& output, const std::vector<std::string>& inputs) {
  fs::path out = Resolved(output);
  for (const std::string& named : inputs) {
    std::string input = named;
    while (input.size() > 1 && input.back() == '/') input.pop_back();
    // "DIR/." stands for what is inside DIR: the folder is DIR all the same.
    if (input.size() >= 2 && input.compare(input.size() - 2, 2, "/.") == 0) input.pop_back();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(input, ec))) continue;
    if (SameFile(output, input)) return named;
    fs::path in = Resolved(input);
    if (out == in) return named;
    if (!fs::is_directory(input, ec)) continue;
    // Inside the folder: the folder is a leading run of the output's parts.
    auto o = out.begin();
    bool inside = true;
    for (auto i = in.begin(); i != in.end(); ++i, ++o) {
      if (i->empty()) continue;  // the trailing separator of a root
      if (o == out.end() || *o != *i) {
        inside = false;
        break;
      }
    }
    if (inside) return named;
  }
  return {};
}

bool IsZeqArchive(const std::string& path) {
  std::vector<uint8_t> data;
  bool whole = false;
  return ReadHead(path, kArchiveSearch, data, whole) && HoldsArchive(data);
}

ModuleCheck CheckModule(const std::string& path, std::string& message) {
  std::vector<uint8_t> data;
  bool whole = false;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    message = "cannot use " + path + " as the module: " + std::strerror(EISDIR);
    return ModuleCheck::OpenFailed;
  }
  if (!ReadHead(path, kModuleLimit, data, whole)) {
    message = "cannot open " + path + ": " + std::strerror(errno);
    return ModuleCheck::OpenFailed;
  }
  std::string signature = Signature();
  if (std::search(data.begin(), data.end(), signature.begin(), signature.end()) == data.end()) {
    message = path + " is not an installer module of zeqpack (it carries no module signature)";
    return ModuleCheck::NotOurs;
  }
  if (!whole) {
    message = path + " is too large for a module: an installer finds its archive only within " +
              std::to_string(kModuleLimit) + " bytes";
    return ModuleCheck::TooLarge;
  }
  if (HoldsArchive(data)) {
    message = path + " is an installer already: give the module without an archive";
    return ModuleCheck::HasArchive;
  }
  return ModuleCheck::Ok;
}

}  // namespace zeq
