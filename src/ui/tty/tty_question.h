// The terminal's questions: a message with the dialog's labels filled in
// and the letters that answer it, as the message (or its translation)
// writes them in one-character brackets: "[y] Yes   [n] No: " is answered
// by y or n. A translation that changes the letters changes the keys.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zeq::tty {

struct Question {
  std::string text;
  std::vector<std::string> letters;  // one character each (UTF-8), in order
};

// Message `id` with each "%s" replaced in turn by the next label (a "%s"
// beyond them stays as written). When the translation does not show
// `answers` distinct letters, the English text's letters answer instead, so
// that every answer stays reachable.
Question MakeQuestion(int32_t id, std::initializer_list<std::string> labels, size_t answers);

// The letters between single-character brackets of `text`, in order.
std::vector<std::string> AnswerLetters(const char* text);

// Which answer a typed line is: the index of its letter (ASCII letters in
// either case), or -1.
int AnswerOf(const std::string& line, const std::vector<std::string>& letters);

}  // namespace zeq::tty
