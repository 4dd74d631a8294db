/*
 * Stores names packed in growable arrays: narrow names back to back with their terminators, wide
 * twins in a second array, and an index of the narrow offsets that own a twin. Reading walks all
 * three with cursors kept in step, so names come back in insertion order. RewindNames restarts the
 * walk.
 */
#include "base/name_list.h"

#include <cstring>

#include "base/text.h"

namespace zeq {

void NameList::ClearNames() {
  RewindNames();
  characters_.Release();
  wideCharacters_.Release();
  wideIndex_.Release();
  nameCount_ = 0;
}

int32_t NameList::AddName(const char* name, const char16_t* wide) {
  int32_t offset = characters_.Count();
  size_t length = std::strlen(name) + 1;
  characters_.AddCount(static_cast<int32_t>(length));
  std::memcpy(characters_.Items() + offset, name, length);
  if (wide != nullptr && wide[0] != 0) {
    // The index records the narrow offset so that NextName can tell which names own a twin.
    // Offsets only grow as names are added, which keeps the index ascending.
    wideIndex_.Append(offset);
    int32_t wideOffset = wideCharacters_.Count();
    size_t wideLength = WideLength(wide) + 1;
    wideCharacters_.AddCount(static_cast<int32_t>(wideLength));
    std::memcpy(wideCharacters_.Items() + wideOffset, wide, wideLength * sizeof(char16_t));
  }
  ++nameCount_;
  return offset;
}

void NameList::RewindNames() {
  readOffset_ = wideReadOffset_ = indexReadPosition_ = 0;
}

bool NameList::NextName(const char** name, const char16_t** wide) {
  if (readOffset_ >= characters_.Count()) {
    if (name != nullptr) *name = nullptr;
    if (wide != nullptr) *wide = nullptr;
    return false;
  }
  const char* narrow = characters_.Items() + readOffset_;
  if (name != nullptr) *name = narrow;
  const char16_t* twin = nullptr;
  // Because the index is ascending, only its next entry needs checking. A name without a twin
  // leaves the wide cursor where it is.
  if (indexReadPosition_ < wideIndex_.Count() && wideIndex_[indexReadPosition_] == readOffset_) {
    ++indexReadPosition_;
    twin = wideCharacters_.Items() + wideReadOffset_;
    wideReadOffset_ += static_cast<int32_t>(WideLength(twin) + 1);
  }
  if (wide != nullptr) *wide = twin;
  readOffset_ += static_cast<int32_t>(std::strlen(narrow) + 1);
  return true;
}

bool NameList::NextNameCopy(char* name, char16_t* wide, size_t size) {
  const char* narrow;
  const char16_t* twin;
  if (name == nullptr || !NextName(&narrow, &twin)) return false;
  // With size 0 the cursor still advances, but nothing is written.
  if (size == 0) return true;
  size_t length = strnlen(narrow, size - 1);
  std::memcpy(name, narrow, length);
  name[length] = 0;
  if (wide != nullptr) {
    const char16_t* source = EmptyIfAbsent(twin);
    size_t wideLength = 0;
    while (wideLength < size - 1 && source[wideLength] != 0) ++wideLength;
    std::memcpy(wide, source, wideLength * sizeof(char16_t));
    wide[wideLength] = 0;
  }
  return true;
}

}  // namespace zeq
