#include "archive/volume_names.h"

#include <cstring>

#include "base/path.h"
#include "base/text.h"

namespace zeq {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Inserts `c` at `at`, moving the rest of the name right; false when full.
bool InsertChar(char* name, char* at, char c, size_t capacity) {
  size_t length = std::strlen(name);
  if (length + 1 >= capacity) return false;
  std::memmove(at + 1, at, length - static_cast<size_t>(at - name) + 1);
  *at = c;
  return true;
}

// Replaces everything after `at` (inclusive) with `text`; false when full.
bool ReplaceTail(char* name, char* at, const char* text, size_t capacity) {
  size_t keep = static_cast<size_t>(at - name);
  size_t add = std::strlen(text);
  if (keep + add >= capacity) return false;
  std::memcpy(at, text, add + 1);
  return true;
}

void IncrementOldStyle(char* dot) {
  for (char* c = dot + 3;; --c) {
    if (*c != '9') {
      ++*c;
      return;
    }
    if (c - 1 == dot) {
      *c = 'A';
      return;
    }
    *c = '0';
  }
}

void IncrementNewStyle(char* name, size_t capacity) {
  char* p = FindVolumeNumber(name);
  if (*p == '\0') return;
  // A run of nines that carries out of its number grows the name by one.
  char* first = p;
  while (*first == '9' && first > name && IsDigit(first[-1])) --first;
  if (*first == '9' && std::strlen(name) + 1 >= capacity) return;
  for (;;) {
    if (*p != '9') {
      ++*p;
      return;
    }
    *p = '0';
    if (p == name) {
      InsertChar(name, name, '1', capacity);
      return;
    }
    --p;
    if (!IsDigit(*p)) {
      InsertChar(name, p + 1, '1', capacity);
      return;
    }
  }
}

}  // namespace

char* FindVolumeNumber(char* name) {
  size_t length = std::strlen(name);
  if (length == 0) return name;
  char* p = name + length - 1;
  while (p > name && !IsDigit(*p)) --p;
  char* q = p;
  while (q > name && IsDigit(*q)) --q;
  const char* namePart = NamePart(name);
  for (char* r = q;; --r) {
    if (*r == '.') return p;
    if (IsDigit(*r)) {
      // A number earlier in the same dotted part counts when the name part
      // has an extension dot before it.
      for (const char* d = namePart; d < r; ++d) {
        if (*d == '.') return r;
      }
      return p;
    }
    if (r == name) return p;
  }
}

void MakeNextVolumeName(char* name, bool oldStyle, size_t capacity) {
  char* dot = ExtensionPart(name);
  if (dot == nullptr) {
    size_t length = std::strlen(name);
    if (length + 4 >= capacity) return;
    std::memcpy(name + length, ".zeq", 5);
    dot = name + length;
  } else if (dot[1] == '\0' || CompareNoCase(dot + 1, "exe") == 0 ||
             CompareNoCase(dot + 1, "sfx") == 0) {
    if (!ReplaceTail(name, dot + 1, "zeq", capacity)) return;
  }
  if (!oldStyle) {
    IncrementNewStyle(name, capacity);
    return;
  }
  if (IsDigit(dot[2]) && IsDigit(dot[3])) {
    IncrementOldStyle(dot);
  } else {
    ReplaceTail(name, dot + 2, "00", capacity);
  }
}

}  // namespace zeq
