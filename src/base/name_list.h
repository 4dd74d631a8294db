// A list of names stored packed: the narrow names one after another with
// their terminators, and the wide twins of those that have one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/dyn_array.h"

namespace zeq {

class NameList {
 public:
  NameList() { ClearNames(); }

  void ClearNames();
  // Adds a name; a wide twin is kept only when `wide` is not empty. Returns
  // the byte offset of the narrow name.
  int32_t AddName(const char* name, const char16_t* wide = nullptr);
  void RewindNames();
  // The next name and its wide twin (null when it has none); false at the end.
  bool NextName(const char** name, const char16_t** wide = nullptr);
  // Copies at most `size` characters of the next name (and of its wide twin,
  // or an empty string, when `wide` is given). The copies are always
  // terminated, cut to size - 1 when longer. False at the end, or without a
  // narrow buffer.
  bool NextNameCopy(char* name, char16_t* wide, size_t size);
  int32_t NameCount() const { return nameCount_; }

 private:
  DynArray<char> characters_;
  int32_t readOffset_ = 0;
  DynArray<char16_t> wideCharacters_;
  int32_t wideReadOffset_ = 0;
  DynArray<int32_t> wideIndex_;
  int32_t indexReadPosition_ = 0;
  int32_t nameCount_ = 0;
};

}  // namespace zeq
