/*
 * Parses the -v volume size and, once the whole archive has been written, hands it to
 * SplitIntoVolumes to cut it into volumes. The whole file is removed whether splitting succeeds or
 * not; for an installer the first volume, which holds the module, is made executable, and the
 * volume names are printed.
 */
#include "volume_switches.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/fs.h"
#include "zeqpack/lib/volumes/volume_splitter.h"

namespace zeq::cli {

namespace {

constexpr int kFatal = 2;

}  // namespace

// Example: "10m" gives 10 << 20 = 10485760; "4k" gives 4096, the minimum; "4095", "k" and "10mb"
// are rejected.
bool ParseVolumeSize(const std::string& text, uint64_t& size) {
  if (text.empty()) return false;
  uint64_t value = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stops before value * 10 + 9 could overflow 64 bits.
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  if (i == 0) return false;
  int shift = 0;
  if (i + 1 == text.size()) {
    switch (text[i]) {
      case 'k':
      case 'K':
        shift = 10;
        break;
      case 'm':
      case 'M':
        shift = 20;
        break;
      case 'g':
      case 'G':
        shift = 30;
        break;
      default:
        return false;
    }
  } else if (i != text.size()) {
    return false;
  }
  // The first test keeps the shift from dropping high bits.
  if (value > (UINT64_MAX >> shift) || (value << shift) < kMinVolumeSize) return false;
  size = value << shift;
  return true;
}

int SplitOutput(const std::string& whole, const std::string& archive, const std::string& module,
                uint64_t volumeSize, bool oldStyleNames, uint64_t moduleTail) {
  std::error_code ec;
  // The archive marker follows the module's bytes plus moduleTail; a failed file_size sets ec, so
  // no split is tried and the message says the module could not be read.
  uint64_t archiveStart = module.empty() ? 0 : std::filesystem::file_size(module, ec) + moduleTail;
  VolumeWriter writer;
  VolumeSplit split;
  split.volumeSize = volumeSize;
  split.oldStyleNames = oldStyleNames;
  std::string error;
  bool ok = !ec && SplitIntoVolumes(whole, archiveStart, archive, split, writer, error);
  // The whole archive is removed on failure too.
  std::filesystem::remove(whole, ec);
  if (!ok) {
    std::fprintf(stderr, "zeqpack: %s\n", error.empty() ? "cannot read the module" : error.c_str());
    return kFatal;
  }
  const std::string& first = writer.Paths().front();
  if (!module.empty() && !os::MakeExecutable(first.c_str())) {
    std::fprintf(stderr, "zeqpack: cannot make %s executable\n", first.c_str());
    return kFatal;
  }
  std::printf("%zu volumes:", writer.Paths().size());
  for (const std::string& path : writer.Paths()) std::printf(" %s", path.c_str());
  std::printf("\n");
  return 0;
}

}  // namespace zeq::cli
