// Translation files and the message blocks made from them.
//
// A translation file is UTF-8 text, one entry a line in the block's own
// form: the key, '=', the translation in double quotes (escapes \n \r \t
// \" \\). Lines starting with '#' and empty lines are comments. An empty
// translation ("") keeps the English text. A comment line
// "# charset: NAME" names the code page the Windows module reads
// (windows-1252 for most western languages); the terminal module reads
// UTF-8 as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zeq {

struct TranslationEntry {
  std::string key;   // eight lowercase hexadecimal digits
  std::string text;  // as written between the quotes, escapes kept
  int line = 0;
};

struct Translation {
  std::vector<TranslationEntry> entries;  // the filled ones, in file order
  std::string charset;                    // empty when the file names none
};

// False with `error` ("line N: ...") for a line that is neither a comment
// nor an entry, or a key given twice.
bool ParseTranslation(const std::string& fileText, Translation& out, std::string& error);

// The block as an installer carries it: the marker line, then the entries.
// With a charset the texts are converted from UTF-8 into it. False with
// `error` when a text cannot be converted or the block grows too large.
bool BuildMessageBlock(const Translation& translation, const std::string& charset,
                       std::string& block, std::string& error);

// The template a translator fills in: every English text as a comment over
// its key with an empty translation.
std::string MessageTemplate();

// Escapes a text for a translation or a block line.
std::string EscapeMessageText(const std::string& text);

}  // namespace zeq
