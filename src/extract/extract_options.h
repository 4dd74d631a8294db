// The options of one extraction command.
#pragma once

#include <cstdint>

#include "base/name_list.h"

namespace zeq {

enum OverwriteMode : int32_t {
  kOverwriteAsk = 0,
  kOverwriteAll = 1,
  kOverwriteNone = 2,
};

struct ExtractOptions {
  // 'X' extracts with paths; 'T' decodes and checks without writing.
  char command[16] = {'X', 0};
  NameList fileMasks;
  NameList archiveNames;
  char password[128] = {};
  int32_t overwriteMode = kOverwriteAsk;
  // Non-zero: the output gets the entry's modification, creation, access time.
  int32_t setMtime = 4;
  int32_t setCtime = 0;
  int32_t setAtime = 0;
  bool restoreSecurity = false;
  bool shareWrite = false;
  // Prefix of every output path; empty: relative to the current folder.
  char destFolder[1024] = {};
  char16_t destFolderWide[1024] = {};
};

}  // namespace zeq
