/*
 * Reads an archive comment from a file for the "a" command and prints an archive's comment for
 * "l". Loading caps the file at kMaxComment bytes and refuses empty files. PrepareComment then
 * stores the data as given or as UTF-16. Each failure is reported on stderr and returned as an
 * exit code. Printing turns CR, LF and CR LF line ends into newlines.
 */
#include "comment_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/comment_reader.h"
#include "exit_codes.h"

namespace zeq::cli {

namespace {
// Comments are scripts and notes; the installer reads blocks of 64 KiB.
constexpr long kMaxComment = 1 << 20;
}  // namespace

int LoadCommentFile(const std::string& path, bool utf16, CommentText& out) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "zeqpack: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return kExitOpenFailed;
  }
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    data.insert(data.end(), buffer, buffer + n);
    // Reading stops once the limit is passed, so a huge file is never read whole; at most one
    // block beyond the limit is held.
    if (data.size() > static_cast<size_t>(kMaxComment)) break;
  }
  // A read error is checked first, so it wins over the size and empty checks.
  bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    std::fprintf(stderr, "zeqpack: cannot read %s\n", path.c_str());
    return kExitOpenFailed;
  }
  // Exactly kMaxComment bytes are accepted; one byte more is refused.
  if (data.size() > static_cast<size_t>(kMaxComment)) {
    std::fprintf(stderr, "zeqpack: %s: a comment may hold at most %ld bytes\n", path.c_str(),
                 kMaxComment);
    return kExitFatal;
  }
  if (data.empty()) {
    std::fprintf(stderr, "zeqpack: %s is empty\n", path.c_str());
    return kExitFatal;
  }
  if (!PrepareComment(data, utf16, out)) {
    std::fprintf(stderr, "zeqpack: %s cannot be stored as UTF-16 (not UTF-8 text)\n", path.c_str());
    return kExitFatal;
  }
  return kExitOk;
}

void PrintComment(ArchiveReader& reader) {
  DynArray<uint8_t> text;
  // Returns without printing when the archive has no comment or it cannot be read.
  if (!ReadComment(reader, text, nullptr)) return;
  std::string shown(reinterpret_cast<const char*>(text.Items()), static_cast<size_t>(text.Count()));
  std::string out;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Line ends as the installer reads them: CR, LF or CR LF.
    if (shown[i] == '\r') {
      out += '\n';
      // A CR LF pair gives one newline, so "a\r\nb\rc" prints as "a\nb\nc".
      if (i + 1 < shown.size() && shown[i + 1] == '\n') ++i;
    } else {
      out += shown[i];
    }
  }
  // The text always ends with a newline, and the printf adds one blank line after it.
  if (!out.empty() && out.back() != '\n') out += '\n';
  std::printf("Comment:\n%s\n", out.c_str());
}

}  // namespace zeq::cli
