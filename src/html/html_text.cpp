/*
 * Converts between plain text and HTML by byte scans over NUL-terminated strings, with
 * LooksLikeHtml choosing the mode. BuildHtmlDocument wraps the text in html tags with an optional
 * charset head. It runs the result through PlainTextToHtml when the text is not HTML, and may
 * convert it to UTF-8 behind a byte order mark. HtmlToPlainText goes the other way, dropping tags
 * and, in HTML mode, entities and line ends.
 */
#include "html/html_text.h"

#include <cstddef>
#include <string>

namespace zeq {

namespace {

constexpr char kStyleBlock[] = "<style>body{font-family:\"Arial\";font-size:12;}</style>";
constexpr char kHeadUpToCharset[] =
    "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=";
constexpr char kCharsetAndHeadEnd[] = "utf-8\"></head>";
constexpr size_t kClosingTagReach = 20;  // '>' within the 3rd..20th character from '<'
constexpr size_t kEntityReach = 20;      // ';' within 20 characters from '&'

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Tags are ASCII, so an ASCII case fold is all a tag comparison needs; it
// never reads past the text's terminator.
bool StartsWithNoCase(const char* text, const char* tag) {
  for (; *tag != '\0'; ++text, ++tag) {
    if (*text == '\0' || LowerAscii(*text) != LowerAscii(*tag)) return false;
  }
  return true;
}

bool IsCrLfPair(const char* p) {
  return p[0] == '\r' && p[1] == '\n';
}

// p points at '<', and the result is just past the tag. A style element is skipped with its
// content through "</style>" (8 characters). A missing closing tag or '>' yields the terminator,
// which ends the caller's loop.
const char* SkipPastTag(const char* p) {
  if (StartsWithNoCase(p, "<style>")) {
    for (const char* q = p; *q != '\0'; ++q) {
      if (StartsWithNoCase(q, "</style>")) return q + 8;
    }
    return p + std::char_traits<char>::length(p);
  }
  while (*p != '\0' && *p != '>') ++p;
  return *p == '>' ? p + 1 : p;
}

}  // namespace

bool LooksLikeHtml(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    // For "a</b>", p[0..1] is "</" and '>' is found at i = 3. The inner loop stops at the
    // terminator, so it never reads past the string.
    if (p[0] != '<' || p[1] != '/') continue;
    for (size_t i = 2; i < kClosingTagReach && p[i] != '\0'; ++i) {
      if (p[i] == '>') return true;
    }
  }
  return false;
}

std::string PlainTextToHtml(const char* text) {
  std::string out = kStyleBlock;
  for (const char* p = text; *p != '\0';) {
    // With four CR LF pairs, the loop emits three "<br>" while advancing 6 bytes, and the last
    // pair is then skipped. A lone pair is copied through by the final branch.
    if (IsCrLfPair(p) && IsCrLfPair(p + 2)) {
      // k pairs in a row give k - 1 line breaks.
      while (IsCrLfPair(p + 2)) {
        out += "<br>";
        p += 2;
      }
      p += 2;
    } else if (*p == ' ' && p != text && p[-1] == ' ') {
      out += "&nbsp;";
      ++p;
    } else {
      out += *p++;
    }
  }
  return out;
}

std::string HtmlToPlainText(const char* text) {
  std::string out;
  const bool html = LooksLikeHtml(text);
  const char* p = text;
  while (true) {
    while (*p != '\0' && *p != '<') {
      char c = *p;
      // Line ends collapse into at most one blank, and none is added at the start of the output.
      if (html && (c == '\r' || c == '\n')) {
        if (!out.empty() && out.back() != ' ') out += ' ';
        ++p;
        continue;
      }
      if (html && c == '&') {
        const char* semicolon = nullptr;
        // An entity is dropped whole only when a ';' lies within 19 characters after the '&'.
        // Otherwise the '&' stays as text.
        for (size_t i = 1; i < kEntityReach && p[i] != '\0'; ++i) {
          if (p[i] == ';') {
            semicolon = p + i;
            break;
          }
        }
        if (semicolon != nullptr) {
          p = semicolon + 1;
          continue;
        }
      }
      // A blank is dropped when the output already ends in one, so runs shrink to a single blank.
      if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
      ++p;
    }
    // Here p is at '<' or the terminator. Only "</p>" and "<br>" leave line breaks; every other
    // tag vanishes.
    if (StartsWithNoCase(p, "</p>")) {
      out += "\r\n\r\n";
    } else if (StartsWithNoCase(p, "<br>")) {
      out += "\r\n";
    }
    if (*p == '\0') break;
    p = SkipPastTag(p);
  }
  return out;
}

std::string BuildHtmlDocument(const char* text, bool utf8, AnsiToUtf8Converter toUtf8) {
  const bool html = LooksLikeHtml(text);
  std::string block = "<html>";
  size_t charsetAt = std::string::npos;
  if (utf8) {
    block += kHeadUpToCharset;
    charsetAt = block.size();
    block += kCharsetAndHeadEnd;
  }
  const char* body = text;
  while (*body == ' ') ++body;
  // Leading blanks are skipped only for this test; the other branch appends the text with them.
  if (StartsWithNoCase(body, "<html>")) {
    // The author's document brings its own closing tag.
    block += body + 6;
  } else {
    block += text;
    block += "</html>";
  }
  if (!html) {
    // The whole block, head included, goes through PlainTextToHtml, which puts the style block in
    // front.
    block = PlainTextToHtml(block.c_str());
    // The head has no blank runs or line ends: only the style block in front
    // moves the charset name.
    if (charsetAt != std::string::npos) charsetAt += sizeof kStyleBlock - 1;
  }
  if (!utf8) return block;
  std::string converted = block;
  if (toUtf8 != nullptr && !toUtf8(block, converted)) {
    // charsetAt is set whenever utf8 is true, the only way to reach this line. Overwriting the
    // first letter of "utf-8" spoils the name.
    block[charsetAt] = '_';
    return block;
  }
  // With a null converter, converted is the unchanged copy, so the text is taken as already UTF-8.
  return "\xEF\xBB\xBF" + converted;
}

}  // namespace zeq
