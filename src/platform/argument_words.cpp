/*
 * Splits a parameter text into words in one scan, where a flag tracks whether the scan is inside
 * double quotes.
 */
#include "platform/argument_words.h"

namespace zeq::os {

std::vector<std::string> SplitArgumentWords(const char* text) {
  std::vector<std::string> words;
  if (text == nullptr) return words;
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == 0) break;
    std::string word;
    bool quoted = false;
    for (; *p != 0; ++p) {
      if (!quoted && (*p == ' ' || *p == '\t')) break;
      // Checked before plain quotes, so a\"b gives a"b, and "x ""y""" gives x "y".
      if (*p == '\\' && p[1] == '"') {
        word += '"';
        ++p;
      } else if (*p == '"') {
        if (quoted && p[1] == '"') {
          word += '"';
          ++p;
        } else {
          quoted = !quoted;
        }
      } else {
        word += *p;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace zeq::os
