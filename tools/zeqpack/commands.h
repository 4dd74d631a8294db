// The archiver's commands, each given its parsed switches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zeqpack/lib/archive/archive_builder.h"

namespace zeq::cli {

struct AddSwitches {
  BuildOptions build;
  std::string sfxModule;    // empty: a plain archive
  bool force = false;       // replace an existing output that is not one of our archives
  bool quiet = false;       // no progress line, no per-file lines
  std::string commentFile;  // attached as the archive comment (an installer's script)
  bool commentUtf16 = false;
  std::string securityFile;  // a descriptor given to every entry as an "ACL" sub-block
  uint64_t volumeSize = 0;   // 0: one piece
  bool oldStyleVolumes = false;
  std::string messageFile;  // a translation: its message block follows the module
};

struct ExtractSwitches {
  int overwriteMode = 0;  // 0 ask (skip without a terminal), 1 all, 2 none
  std::string destination;
  bool keepPaths = true;
  bool quiet = false;
};

// "42%": packed size as a share of the unpacked size ("-" for empty data).
std::string RatioText(uint64_t packed, uint64_t size);

int AddCommand(const std::string& archive, const std::vector<std::string>& paths,
               const AddSwitches& switches);
// Says why an archive cannot be opened (the system's reason).
bool CanOpenArchive(const std::string& archive);

// Writes the translation template to `output` ("-": the standard output).
int MessageTemplateCommand(const std::string& output);
// The message block made from translation file `path` for installers of
// `module`; an exit code other than 0 after saying why.
int LoadMessageBlockFile(const std::string& path, const std::string& module, std::string& block);

int ListCommand(const std::string& archive);
// `test` decodes and checks every entry without writing.
int ExtractCommand(const std::string& archive, const std::vector<std::string>& masks,
                   const ExtractSwitches& switches, bool test);

}  // namespace zeq::cli
