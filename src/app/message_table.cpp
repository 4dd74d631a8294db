/*
 * Finds the translation block in the program's own file, stores it as one string of entries, and
 * answers lookups against it. FindMessageBlock scans overlapping reads for the block marker and
 * gives up at the archive marker. SetMessageBlock resolves escapes and turns line ends into form
 * feeds. TranslateText hashes kind, context and English text into an eight-digit key, finds the
 * entry key="… and copies its text. DialogScale and ScaleChildRect read per-dialog size
 * percentages from the same table, and UseMessageTable routes string-table texts through
 * TranslateText.
 */
#include "app/message_table.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/messages.h"
#include "base/text.h"
#include "crypto/crc32.h"
#include "platform/file.h"

namespace zeq {

namespace {

constexpr int kSearchReads = 64;
constexpr int64_t kSearchRead = 8192;
// Each read after the first starts 16 bytes before the previous one ended, so a marker split
// between reads is still seen whole; 64 reads cover 64*8192 - 63*16 = 523280 bytes.
constexpr int64_t kSearchOverlap = 16;
// After SetMessageBlock every raw CR or LF is one of these separators, so CRLF gives two and
// searches skip runs of them.
constexpr char kEntrySeparator = '\x0C';
// The last entry has no separator after it, so at most this many of its bytes are taken.
constexpr size_t kLastEntryLimit = 255;
constexpr size_t kScaleBuffer = 516;
constexpr uint32_t kLargestScale = 1000;  // percent

// Compared byte by byte so that neither marker sits in the program's data,
// where the search would find it in the program itself.
bool IsBlockMarker(const uint8_t* p) {
  return p[0] == '*' && p[1] == '*' && p[2] == '*' && p[3] == 'm' && p[4] == 'e' && p[5] == 's' &&
         p[6] == 's' && p[7] == 'a' && p[8] == 'g' && p[9] == 'e' && p[10] == 's' && p[11] == '*' &&
         p[12] == '*';
}

bool IsArchiveMarkerStart(const uint8_t* p) {
  return p[0] == 'Z' && p[1] == 'e' && p[2] == 'q' && p[3] == '!' && p[4] == 0x1A && p[5] == 0x07;
}

char EscapedChar(char c) {
  switch (c) {
    case 'r':
      return '\r';
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case '"':
      return '"';
    case '\\':
      return '\\';
    default:
      // Any other character after a backslash is no escape; the backslash is then copied as it
      // stands.
      return '\0';
  }
}

}  // namespace

MessageTable& Messages() {
  static MessageTable table;
  return table;
}

uint32_t MessageKey(char kind, const char* context, const char* english) {
  // Standard CRC-32 over kind, context and text in that order: start from all ones and invert at
  // the end. A null context adds nothing, so it keys the same as an empty one.
  uint32_t crc = UpdateCrc32(0xFFFFFFFFu, &kind, 1);
  if (context != nullptr) crc = UpdateCrc32(crc, context, std::strlen(context));
  crc = UpdateCrc32(crc, english, std::strlen(english));
  return ~crc;
}

void FormatMessageKey(uint32_t key, char out[9]) {
  static const char kDigits[] = "0123456789abcdef";
  // Fills from the last digit backwards so the most significant nibble comes first: 0x1A2B is
  // written 00001a2b.
  for (int i = 7; i >= 0; --i) {
    out[i] = kDigits[key & 15];
    key >>= 4;
  }
  out[8] = '\0';
}

int64_t FindMessageBlock(intptr_t file) {
  std::vector<uint8_t> buffer(kSearchRead);
  for (int read = 0; read < kSearchReads; ++read) {
    int64_t position = os::TellFile(file);
    if (position < 0) return -1;
    int64_t got = os::ReadFile(file, buffer.data(), buffer.size());
    // A read shorter than the overlap cannot hold a whole marker to check, so the search ends.
    if (got < kSearchOverlap) return -1;
    for (int64_t j = 0; j <= got - kSearchOverlap; ++j) {
      const uint8_t* p = buffer.data() + j;
      if (IsBlockMarker(p)) return position + j;
      // Meeting the archive marker first means there is no block, since the block lies before the
      // archive.
      if (IsArchiveMarkerStart(p)) return -1;
    }
    // Seeks back so the next read repeats the last 16 bytes, whose starts this pass did not check.
    if (!os::SeekFile(file, position + got - kSearchOverlap)) return -1;
  }
  return -1;
}

void SetMessageBlock(MessageTable& table, const char* bytes, size_t size) {
  std::string& out = table.text;
  out.clear();
  out.reserve(size);
  for (size_t i = 0; i < size && bytes[i] != '\0'; ++i) {
    char c = bytes[i];
    // Only the five known escapes are resolved. An escaped \n stays a newline inside the entry,
    // while a raw line end becomes a separator.
    if (c == '\\' && i + 1 < size && EscapedChar(bytes[i + 1]) != '\0') {
      out += EscapedChar(bytes[++i]);
    } else if (c == '\r' || c == '\n') {
      out += kEntrySeparator;
    } else {
      out += c;
    }
  }
  table.loaded = true;
}

bool LoadMessageBlock(MessageTable& table, const char* path) {
  table.text.clear();
  table.loaded = false;
  os::FileHandle file = os::OpenFile(path, nullptr, os::OpenMode::Read);
  if (file == os::kNoFile) return false;
  int64_t start = FindMessageBlock(file);
  bool loaded = false;
  if (start >= 0 && os::SeekFile(file, start)) {
    // The block is read from its marker on, for at most kMessageBlockLimit bytes; a shorter read
    // at the end of the file is kept.
    std::vector<char> buffer(kMessageBlockLimit);
    int64_t got = os::ReadFile(file, buffer.data(), kMessageBlockLimit);
    if (got > 0) {
      SetMessageBlock(table, buffer.data(), static_cast<size_t>(got));
      loaded = true;
    }
  }
  os::CloseFile(file);
  return loaded;
}

void DetectRightToLeft(MessageTable& table, bool hasRtlDialog) {
  if (hasRtlDialog) {
    table.rightToLeft = true;
    return;
  }
  char text[8];
  // With no block or no entry the English "LTR" comes back, and the direction stays left to right.
  TranslateText(table, text, sizeof text, "LTR", "LTR", kDialogKind);
  table.rightToLeft = std::strcmp(text, "RTL") == 0;
}

const char* FindMessageEntry(const MessageTable& table, const char* key) {
  if (!table.loaded) return nullptr;
  const char* p = table.text.c_str();
  const char* end = p + table.text.size();
  while (p < end) {
    // An entry is recognised only at the text's start or right after separators: eight key
    // characters, then =", with the pointer left at the key.
    if (end - p >= 10 && std::memcmp(p, key, 8) == 0 && p[8] == '=' && p[9] == '"') return p;
    const char* next = static_cast<const char*>(std::memchr(p, kEntrySeparator, end - p));
    // No further separator means the rest of the text was the last entry and it did not match.
    if (next == nullptr) break;
    p = next;
    while (p < end && *p == kEntrySeparator) ++p;
  }
  return nullptr;
}

void TranslateText(const MessageTable& table, char* output, size_t capacity, const char* english,
                   const char* context, char kind) {
  const char* translation = nullptr;
  size_t length = 0;
  if (table.loaded) {
    char key[9];
    FormatMessageKey(MessageKey(kind, context, english), key);
    const char* entry = FindMessageEntry(table, key);
    if (entry != nullptr) {
      translation = entry + 10;
      const char* end = table.text.c_str() + table.text.size();
      const char* separator =
          static_cast<const char*>(std::memchr(translation, kEntrySeparator, end - translation));
      // With a separator, the length counts it, so the separator is copied too and cut off below.
      // For example, Hi" followed by a form feed gives length 4 and then the text Hi.
      length = separator != nullptr ? static_cast<size_t>(separator - translation) + 1
                                    : std::min<size_t>(end - translation, kLastEntryLimit);
    }
  }
  if (translation == nullptr) {
    // When output and english are the same buffer the text is already in place; otherwise it is
    // copied, cut to capacity-1 characters.
    if (output != english) {
      size_t n = std::min(std::strlen(english), capacity - 1);
      std::memmove(output, english, n);
      output[n] = '\0';
    }
    return;
  }
  length = std::min(length, capacity - 1);
  std::memmove(output, translation, length);
  output[length] = '\0';
  // The last quote in the copy closes the translation, so quotes inside the text survive.
  char* quote = std::strrchr(output, '"');
  if (quote != nullptr) {
    *quote = '\0';
  } else if (length > 0 && output[length - 1] == kEntrySeparator) {
    // An entry without its closing quote: the line end is not part of it.
    output[length - 1] = '\0';
  }
}

DialogScaling DialogScale(const MessageTable& table, const char* dialogName) {
  DialogScaling scale;
  char text[kScaleBuffer];
  // The dialog's entry is looked up with an empty English text and the dialog name as context; its
  // value reads width*height in percent, such as 120*110.
  TranslateText(table, text, sizeof text, "", dialogName, kDialogKind);
  char* star = std::strchr(text, '*');
  if (star != nullptr) {
    *star = '\0';
    const uint32_t width = ParseDecimal(text);
    const uint32_t height = ParseDecimal(star + 1);
    // Larger sizes are ignored: the archiver never writes them, and scaled
    // coordinates would overflow.
    if (width <= kLargestScale && height <= kLargestScale) {
      scale.width = width;
      scale.height = height;
    }
  }
  // A missing, malformed or rejected entry leaves both sizes at 100, so changes is false and
  // callers need not resize.
  scale.changes = scale.width != 100 || scale.height != 100;
  return scale;
}

ScaledRect ScaleChildRect(const PlainRect& child, const PlainRect& window, int32_t dx, int32_t dy,
                          const DialogScaling& scale) {
  const int32_t w = static_cast<int32_t>(scale.width);
  const int32_t h = static_cast<int32_t>(scale.height);
  ScaledRect r;
  // Coordinates become relative to the window, less half of dx on the left and dy on top, then
  // scaled. Sizes are inclusive, so left 10 and right 19 give 10 pixels, which is 12 at 120
  // percent.
  r.x = (child.left - window.left - dx / 2) * w / 100;
  r.y = (child.top - window.top - dy) * h / 100;
  r.cx = (child.right - child.left + 1) * w / 100;
  r.cy = (child.bottom - child.top + 1) * h / 100;
  return r;
}

namespace {

void TranslateStringText(char* text, size_t capacity) {
  // Output and English text share the buffer, which TranslateText allows; string-table texts use
  // no context.
  TranslateText(Messages(), text, capacity, text, nullptr, kStringKind);
}

}  // namespace

void UseMessageTable() {
  SetMessageTranslator(TranslateStringText);
}

}  // namespace zeq
