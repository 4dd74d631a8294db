// The message block of an installer from a translation file, and the
// template translators start from.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/message_table.h"
#include "archive/archive_reader.h"
#include "archive/block_format.h"
#include "commands.h"
#include "exit_codes.h"
#include "zeqpack/lib/messages/translation_file.h"

namespace zeq::cli {

namespace {

// Returns the code it is given, so callers can report and return in one statement.
int Error(const std::string& message, int code) {
  std::fprintf(stderr, "zeqpack: %s\n", message.c_str());
  return code;
}

// Windows modules read the block in their ANSI code page.
bool IsWindowsModule(const std::string& module) {
  std::ifstream in(module, std::ios::binary);
  char head[2] = {};
  // True only when two bytes could be read and they are "MZ", the DOS executable signature. A
  // shorter or unreadable module is not a Windows module.
  return in.read(head, 2) && head[0] == 'M' && head[1] == 'Z';
}

}  // namespace

int MessageTemplateCommand(const std::string& output) {
  const std::string text = MessageTemplate();
  // "-" goes to the standard output with no existence check.
  if (output == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
  }
  std::error_code ec;
  // An existing output is never replaced. If the existence check itself fails, the file counts as
  // absent.
  if (std::filesystem::exists(output, ec)) {
    return Error("will not replace " + output + ": it exists", kExitCreateFailed);
  }
  std::ofstream out(output, std::ios::binary);
  // Both the write and the flush are checked, so a failure at either one gives kExitWriteFailed.
  if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) {
    return Error("cannot write " + output, kExitWriteFailed);
  }
  return kExitOk;
}

int LoadMessageBlockFile(const std::string& path, const std::string& module, std::string& block) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error("cannot open " + path, kExitOpenFailed);
  std::ostringstream text;
  // The whole translation file is read into memory before parsing.
  text << in.rdbuf();
  Translation translation;
  std::string error;
  if (!ParseTranslation(text.str(), translation, error)) {
    return Error(path + ", " + error, kExitUsage);
  }
  // Only Windows modules get the translation's charset; other modules get an empty one.
  const std::string charset = IsWindowsModule(module) ? translation.charset : std::string();
  if (!BuildMessageBlock(translation, charset, block, error)) {
    return Error(path + ": " + error, kExitUsage);
  }
  // The installer finds the block only within its search window, and the
  // archive behind it only within the archive marker's.
  std::error_code ec;
  const uint64_t moduleSize = std::filesystem::file_size(module, ec);
  if (ec) return Error("cannot read " + module, kExitOpenFailed);
  // Both limits are checked in 64-bit arithmetic. The module plus 16 bytes must lie within
  // kMessageSearchWindow, and module, block and marker together within kMarkerSearchRead.
  if (moduleSize + 16 > static_cast<uint64_t>(kMessageSearchWindow) ||
      moduleSize + block.size() + kMarkerSize > kMarkerSearchRead) {
    return Error("the module and the message block of " + path + " (" + std::to_string(moduleSize) +
                     " + " + std::to_string(block.size()) + " bytes) leave the archive beyond " +
                     std::to_string(kMarkerSearchRead) +
                     " bytes, where the installer would not find it",
                 kExitUsage);
  }
  return kExitOk;
}

}  // namespace zeq::cli
