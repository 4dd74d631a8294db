// Header walking over arbitrary archive bytes: every header is parsed from
// its buffer, and the walk always ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "archive/archive_reader.h"
#include "base/frontend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zeq::NoWindowFrontend quietFrontend;
  static const std::string path = "/tmp/zeq_fuzz_archive_" + std::to_string(getpid());
  quietFrontend.quiet = true;
  zeq::SetFrontend(&quietFrontend);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  // The marker leads, so that the walk is reached for most inputs.
  static const uint8_t kMarker[] = {'Z', 'e', 'q', '!', 0x1A, 0x07, 0x00};
  std::fwrite(kMarker, 1, sizeof kMarker, f);
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  zeq::ArchiveReader reader;
  if (reader.OpenArchive(path.c_str(), nullptr)) {
    for (int i = 0; i < 10000 && reader.FetchHeader() != 0; ++i) reader.SkipToNextBlock();
  }
  return 0;
}
