/*
 * Parses the installer script text. ReadScriptLine splits a line at its first '=' and expands the
 * value from the environment, SplitField takes one comma-separated field with quote handling, and
 * ReadTextBlock collects a braced block through ReadScriptLine. Over-long text is shortened by
 * dropping the extra characters rather than by failing.
 */
#include "app/script_text.h"

#include <string_view>

#include "platform/environment.h"

namespace zeq {

namespace {

void AppendCapped(std::string& out, char c, size_t limit) {
  if (out.size() < limit) out += c;
}

}  // namespace

const char* ReadScriptLine(const char* position, std::string& line, std::string* value,
                           bool* hasValue) {
  if (hasValue != nullptr) *hasValue = false;
  line.clear();
  if (value != nullptr) value->clear();
  if (position == nullptr || *position == '\0') return nullptr;

  const char* p = position;
  std::string raw;
  bool split = false;
  for (; *p != '\0' && *p != '\r' && *p != '\n'; ++p) {
    // Only the first '=' splits, and only when the caller asks for a value; any later '=' stays in
    // the value.
    if (value != nullptr && !split && *p == '=') {
      split = true;
      continue;
    }
    // The keyword and the raw value are capped separately.
    AppendCapped(split ? raw : line, *p, kScriptLineLimit);
  }
  if (*p == '\r') {
    // Only the line feed of a CR LF pair goes with it: after a lone CR the
    // next line starts at once.
    ++p;
    if (*p == '\n') ++p;
  } else if (*p == '\n') {
    ++p;
  }
  if (split) {
    *hasValue = true;
    std::string expanded = os::ExpandEnvironmentText(raw.c_str());
    // Expansion can lengthen the value, so it is capped again.
    if (expanded.size() > kScriptLineLimit) expanded.resize(kScriptLineLimit);
    *value = expanded;
  }
  return p;
}

const char* SplitField(const char* position, std::string& field) {
  field.clear();
  if (position == nullptr || *position == '\0') return nullptr;
  const char* p = position;
  bool quoted = false;
  while (*p != '\0') {
    char c = *p;
    if (c == '"' && p[1] == '"') {
      // Example: for `"",b` the first field is empty, but `""x` gives `"x`.
      const bool emptyField = p == position && !quoted && (p[2] == ',' || p[2] == '\0');
      if (!emptyField) {
        AppendCapped(field, '"', kScriptLineLimit);
        p += 2;
        continue;
      }
    }
    if (c == '"') {
      // An opening quote counts only when a partner follows somewhere.
      bool changes = quoted || std::string_view(p + 1).find('"') != std::string_view::npos;
      if (changes) {
        quoted = !quoted;
      } else {
        AppendCapped(field, c, kScriptLineLimit);
      }
      ++p;
      continue;
    }
    if (c == ',' && !quoted) {
      ++p;
      while (*p == ' ' || *p == '\t') ++p;
      return p;
    }
    AppendCapped(field, c, kScriptLineLimit);
    ++p;
  }
  return p;
}

std::string ReadTextBlock(const char* position) {
  std::string block;
  std::string line;
  const char* p = position;
  while ((p = ReadScriptLine(p, line)) != nullptr) {
    // The brace is skipped only before anything was added, since every added line brings at least
    // CR LF.
    if (block.empty() && !line.empty() && line[0] == '{') continue;
    if (!line.empty() && line[0] == '}') break;
    // The 2 counts the CR LF; the line that would overflow ends the block, and later lines are
    // dropped.
    if (block.size() + line.size() + 2 > kScriptBlockLimit) break;
    block += line;
    while (!block.empty() && block.back() == ' ') block.pop_back();
    block += "\r\n";
  }
  return block;
}

void UnescapeQuestion(std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Pairs are read from the left, so "\\n" gives a backslash followed by "n".
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  text = out;
}

void AddTrailingBackslash(std::string& path) {
  if (path.empty() || path.back() != '\\') path += '\\';
}

}  // namespace zeq
