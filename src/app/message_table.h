// The localized message table: a block of translations stored in the program
// file before the archive, looked up by a CRC-32 key of the English text.
// Without a block every lookup gives the English text back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeq {

struct MessageTable {
  std::string text;  // the processed block; empty when none was loaded
  bool loaded = false;
  bool rightToLeft = false;
};

// The process-wide table, filled once at start-up.
MessageTable& Messages();

// Kinds of keys: string-table texts and dialog texts.
inline constexpr char kStringKind = 's';
inline constexpr char kDialogKind = '$';
// The longest part of the file searched for the block (64 reads of 8192
// bytes overlapping by 16).
inline constexpr int64_t kMessageSearchWindow = 523280;
inline constexpr size_t kMessageBlockLimit = 65536;

// CRC-32 over the kind, the context (may be null) and the English text.
uint32_t MessageKey(char kind, const char* context, const char* english);
// The key as the block writes it: eight lowercase hexadecimal digits.
void FormatMessageKey(uint32_t key, char out[9]);

// Where the block starts in the file: the position of its marker, or -1 when
// there is none before the archive marker or within the search window.
int64_t FindMessageBlock(intptr_t file);

// Loads the block from the program file at `path`. Any failure leaves the
// table empty.
bool LoadMessageBlock(MessageTable& table, const char* path);
// The block's bytes as read from the file (up to the first zero byte):
// escapes resolved, line ends turned into form feeds.
void SetMessageBlock(MessageTable& table, const char* bytes, size_t size);

// Right-to-left when the program has a dialog named "RTL" or the block says
// so under the key of "$LTRLTR".
void DetectRightToLeft(MessageTable& table, bool hasRtlDialog);

// The entry with this key (eight characters), pointing at its key; null
// when the block has none.
const char* FindMessageEntry(const MessageTable& table, const char* key);

// `output` (capacity bytes, at least 1) receives the translation of
// `english`, or the English text. Output and English text may be the same
// buffer.
void TranslateText(const MessageTable& table, char* output, size_t capacity, const char* english,
                   const char* context, char kind);

struct DialogScaling {
  uint32_t width = 100;  // percentages
  uint32_t height = 100;
  bool changes = false;
};
DialogScaling DialogScale(const MessageTable& table, const char* dialogName);

// A child window's place after scaling, in the dialog's client coordinates.
struct ScaledRect {
  int32_t x, y, cx, cy;
};
struct PlainRect {
  int32_t left, top, right, bottom;
};
// `child` and `window` are screen rectangles; dx and dy the frame sizes the
// dialog procedure worked out (dy already less the dialog frame).
ScaledRect ScaleChildRect(const PlainRect& child, const PlainRect& window, int32_t dx, int32_t dy,
                          const DialogScaling& scale);

// Hooks the table into the string-table texts (LoadMessage).
void UseMessageTable();

}  // namespace zeq
