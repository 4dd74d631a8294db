/*
 * Builds prompts from message formats and maps typed lines to answer indices. MakeQuestion fills
 * each %s with the next label and takes answer letters from bracketed characters; AnswerOf matches
 * a whole line, ignoring ASCII case.
 */
#include "ui/tty/tty_question.h"

#include "base/messages.h"

namespace zeq::tty {

namespace {

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = Lower(c);
  return out;
}

bool Distinct(const std::vector<std::string>& letters) {
  for (size_t i = 0; i < letters.size(); ++i) {
    for (size_t j = i + 1; j < letters.size(); ++j) {
      if (Folded(letters[i]) == Folded(letters[j])) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> AnswerLetters(const char* text) {
  std::vector<std::string> letters;
  for (const char* p = text; *p != '\0'; ++p) {
    // A letter is one UTF-8 character between brackets; "[Y]es/[n]o" gives Y and n, while "[ab]"
    // gives none.
    if (*p != '[' || p[1] == '\0' || p[1] == ']' || IsContinuation(p[1])) continue;
    const char* end = p + 2;
    while (IsContinuation(*end)) ++end;
    if (*end == ']') letters.emplace_back(p + 1, end);
  }
  return letters;
}

Question MakeQuestion(int32_t id, std::initializer_list<std::string> labels, size_t answers) {
  const char* format = LoadMessage(id);
  Question q;
  const std::string* label = labels.begin();
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's' && label != labels.end()) {
      q.text += *label++;
      ++p;
    } else {
      q.text += *p;
    }
  }
  q.letters = AnswerLetters(format);
  // Wrong letter counts or repeated letters fall back to the default message's letters, while the
  // shown text stays translated.
  if (q.letters.size() != answers || !Distinct(q.letters)) {
    q.letters = AnswerLetters(DefaultMessage(id));
  }
  return q;
}

int AnswerOf(const std::string& line, const std::vector<std::string>& letters) {
  const std::string typed = Folded(line);
  for (size_t i = 0; i < letters.size(); ++i) {
    if (Folded(letters[i]) == typed) return static_cast<int>(i);
  }
  // -1 when nothing matches, an empty line included.
  return -1;
}

}  // namespace zeq::tty
