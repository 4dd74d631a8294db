/*
 * Reads translator files, turns them into the message block an installer carries, and writes the
 * blank template. ParseTranslation checks each line's shape, control characters, size-entry syntax
 * and duplicate keys, and returns the filled entries with their line numbers. BuildMessageBlock
 * then checks each string-table text against its English format, converts it to the given charset,
 * and appends it with CRLF endings. The English formats and the set of size keys are built once,
 * lazily, from InstallerTexts and KeyOf, so the template, the checks and the keys always agree.
 */
#include "zeqpack/lib/messages/translation_file.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <set>

#include "app/message_table.h"
#include "base/format.h"
#include "zeqpack/lib/messages/english_texts.h"

namespace zeq {

namespace {

// First line of every block, followed by CRLF like the entries.
constexpr char kMarkerLine[] = "***messages***";
constexpr char kCharsetComment[] = "# charset:";

// The string table's English texts by key: they are formats, and the
// installer only uses a translation that reads the same arguments.
const std::map<std::string, std::string>& EnglishFormats() {
  // Built on first use and kept for the program's life; emplace keeps the first text if two
  // string-table texts share a key.
  static const std::map<std::string, std::string> formats = [] {
    std::map<std::string, std::string> m;
    for (const EnglishText& t : InstallerTexts()) {
      if (t.kind == 's') m.emplace(KeyOf(t), t.text);
    }
    return m;
  }();
  return formats;
}

// Only the first eight characters are checked, so longer strings pass; ParseTranslation then
// requires '=' at index 8.
bool IsKey(const std::string& s) {
  if (s.size() < 8) return false;
  for (size_t i = 0; i < 8; ++i) {
    char c = s[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Strips only spaces and tabs; a line of nothing but those becomes empty.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool Convert(const std::string& text, const std::string& charset, std::string& out) {
  iconv_t cd = iconv_open(charset.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // The output buffer allows four bytes for each input byte plus 16. For example, "é" is two UTF-8
  // bytes, so the buffer has 24 bytes, and windows-1252 writes one byte that the resize keeps.
  out.assign(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* o = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  // A character with no form in the target charset, or input left unconverted, makes the whole
  // text fail rather than be cut short.
  if (r == static_cast<size_t>(-1) || inLeft != 0) return false;
  out.resize(out.size() - outLeft);
  return true;
}

// A dialog's size entry: "width*height", each 10 to 1000 percent. The
// installer takes anything, and a slip such as "120*" would shrink the
// dialog to nothing.
bool IsSizeKey(const std::string& key) {
  // Keys of the entries InstallerTexts gives with an empty text in a dialog context, which are the
  // size entries placed first in each dialog's group.
  static const std::set<std::string> keys = [] {
    std::set<std::string> out;
    for (const EnglishText& t : InstallerTexts()) {
      if (t.kind == kDialogKind && t.text.empty()) out.insert(KeyOf(t));
    }
    return out;
  }();
  return keys.count(key) != 0;
}

bool IsPercentage(const std::string& s) {
  // At most four digits, and nothing but digits, so stoi cannot throw. "0100" reads as 100 and
  // passes, "5" is too small, and "10000" is rejected by its length.
  if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  int value = std::stoi(s);
  return value >= 10 && value <= 1000;
}

bool IsSizeText(const std::string& text) {
  // Splits at the first '*'. "120*100" passes; "120*" fails on the empty height; "1*2*3" fails
  // because "2*3" is not all digits.
  size_t star = text.find('*');
  return star != std::string::npos && IsPercentage(text.substr(0, star)) &&
         IsPercentage(text.substr(star + 1));
}

}  // namespace

// Other control characters pass through unchanged; only these five are turned into backslash
// escapes.
std::string EscapeMessageText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool ParseTranslation(const std::string& fileText, Translation& out, std::string& error) {
  // The output is cleared first, so a failed parse leaves only the entries read before the bad
  // line.
  out = {};
  std::set<std::string> seen;
  size_t start = 0;
  for (int number = 1; start < fileText.size(); ++number) {
    size_t end = fileText.find('\n', start);
    if (end == std::string::npos) end = fileText.size();
    std::string line = fileText.substr(start, end - start);
    start = end + 1;
    // CRLF files work: the '\r' is dropped before trimming. Line numbers count from 1 and include
    // comment and blank lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string trimmed = Trim(line);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (trimmed.empty()) continue;
    if (trimmed[0] == '#') {
      // The charset comment must start exactly with "# charset:". A later one overrides an earlier
      // one.
      if (trimmed.compare(0, sizeof kCharsetComment - 1, kCharsetComment) == 0) {
        out.charset = Trim(trimmed.substr(sizeof kCharsetComment - 1));
      }
      continue;
    }
    size_t close = trimmed.rfind('"');
    // An entry needs eight hex digits, '=', an opening quote at index 9, and a closing quote as
    // the last character. `close < 10` rejects a lone quote at 9, so the shortest entry is
    // `0123abcd=""`, 11 characters.
    if (!IsKey(trimmed) || trimmed.size() < 11 || trimmed[8] != '=' || trimmed[9] != '"' ||
        close < 10 || close != trimmed.size() - 1) {
      error = where + "not an entry (KEY=\"TEXT\", eight lowercase hexadecimal digits)";
      return false;
    }
    // The text is kept as written, escapes undecoded, which is the form the block line needs.
    std::string text = trimmed.substr(10, close - 10);
    for (unsigned char c : text) {
      // A literal tab is allowed; other control bytes below 0x20 are refused.
      if (c < 0x20 && c != '\t') {
        error = where + "a control character in the text (write \\n, \\r or \\t)";
        return false;
      }
    }
    std::string key = trimmed.substr(0, 8);
    // An empty text skips the size check and is not stored, but its key still counts toward the
    // duplicate check below.
    if (!text.empty() && IsSizeKey(key) && !IsSizeText(text)) {
      error = where + "a dialog's size is WIDTH*HEIGHT, each 10 to 1000 (percent)";
      return false;
    }
    if (!seen.insert(key).second) {
      error = where + "the key " + key + " is given twice";
      return false;
    }
    if (!text.empty()) out.entries.push_back({key, text, number});
  }
  return true;
}

// The charset comes from the caller, not from translation.charset.
bool BuildMessageBlock(const Translation& translation, const std::string& charset,
                       std::string& block, std::string& error) {
  block = std::string(kMarkerLine) + "\r\n";
  for (const TranslationEntry& e : translation.entries) {
    auto english = EnglishFormats().find(e.key);
    // Only keys of string-table texts are checked against an English format; other keys pass
    // through as they are.
    if (english != EnglishFormats().end() &&
        !SameFormatArguments(english->second.c_str(), e.text.c_str())) {
      error = "line " + std::to_string(e.line) +
              ": the translation must keep the English text's %s and %d in their order (\"" +
              english->second + "\")";
      return false;
    }
    std::string text = e.text;
    // An empty charset keeps the UTF-8 text as it stands. The format check above runs on the UTF-8
    // text, before conversion.
    if (!charset.empty() && !Convert(e.text, charset, text)) {
      error = "line " + std::to_string(e.line) + ": the text cannot be written in " + charset;
      return false;
    }
    block += e.key + "=\"" + text + "\"\r\n";
  }
  // The limit is checked once, after every entry and the marker are in, so the error reports the
  // full size.
  if (block.size() > kMessageBlockLimit) {
    error = "the message block has " + std::to_string(block.size()) +
            " bytes; an installer reads at most " + std::to_string(kMessageBlockLimit);
    return false;
  }
  return true;
}

std::string MessageTemplate() {
  std::string out =
      "# Translation of the zeq-sfx installer's texts.\n"
      "# Each English text is shown in the comment above its key. Write the\n"
      "# translation between the quotes; an empty one keeps the English text.\n"
      "# Escapes: \\n line break, \\t tab, \\\" quote, \\\\ backslash. Keep the %s, %d\n"
      "# and the & that marks a dialog's key letter (one per text).\n"
      "# The file is UTF-8. The line below names the code page of the Windows\n"
      "# installers in this language (the terminal installer reads UTF-8).\n"
      "# charset: windows-1252\n";
  // "-" matches no context, so the first entry always opens a section. The layout switch gets its
  // own "LTR" heading, all string-table texts then share one heading, and each dialog gets its
  // own.
  std::string lastContext = "-";
  for (const EnglishText& t : InstallerTexts()) {
    if (t.context != lastContext && t.kind == kStringKind) {
      out += "\n# === string table ===\n";
    } else if (t.context != lastContext) {
      out += "\n# === " + t.context + " ===\n";
    }
    lastContext = t.context;
    // Size entries have an empty English text, so only their note is shown, followed by the key
    // with an empty translation.
    out += "\n# " + t.note + (t.text.empty() ? "" : ": \"" + EscapeMessageText(t.text) + "\"") +
           "\n" + KeyOf(t) + "=\"\"\n";
  }
  return out;
}

}  // namespace zeq
