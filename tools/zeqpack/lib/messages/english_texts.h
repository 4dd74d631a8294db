// Every English text an installer shows, with the kind and context its
// message key is made of: the string table (and the terminal's own forms of
// some of its texts) and the texts of each dialog template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeq {

struct EnglishText {
  char kind;            // 's' string table, '$' dialog
  std::string context;  // the dialog's name; empty for the string table
  std::string text;     // "" in a dialog's context: its size change
  std::string note;     // where the text appears, for the translator
};

// The dialog templates of the Windows module with their texts, caption
// first, as zeqsfx.rc has them.
struct DialogTexts {
  const char* name;
  std::vector<const char*> texts;
};
const std::vector<DialogTexts>& InstallerDialogs();

// All texts in the order a template lists them: the right-to-left switch,
// the string table, then each dialog with its size entry first.
std::vector<EnglishText> InstallerTexts();

// The key a message block files the text under ("%08x" of its CRC-32).
std::string KeyOf(const EnglishText& text);

}  // namespace zeq
