/*
 * Resolves a message id to display text from a front-end variant, else from an external source,
 * else from the built-in table. An optional translator may then rewrite it, and its result is kept
 * only when its format arguments match the original. Each result is copied into a ring of eight
 * static buffers, so the eighth later call overwrites it. The hooks are plain globals set through
 * the Set functions.
 */
#include "base/messages.h"

#include <cstring>

#include "base/format.h"

namespace zeq {

namespace {

struct Entry {
  int32_t id;
  const char* text;
};

// Looked up by linear search on id. Ids need not be contiguous (122 and 134 to 149 are absent),
// and an unknown id yields the empty string.
constexpr Entry kStrings[] = {
    {100, "Select destination folder"},
    {101, "Extracting %s"},
    {102, "Skipping %s"},
    {103, "Unexpected end of archive"},
    {104, "The file \"%s\" header is corrupt"},
    {105, "The archive comment header is corrupt"},
    {106, "The archive comment is corrupt"},
    {107, "Not enough memory"},
    {108, "Unknown method in %s"},
    {109, "Cannot open %s"},
    {110, "Cannot create %s"},
    {111, "Cannot create folder %s"},
    {112, "CRC failed in the encrypted file %s (wrong password ?)"},
    {113, "CRC failed in %s"},
    {114, "Packed data CRC failed in %s"},
    {115, "Wrong password for %s"},
    {116, "Write error in the file %s. Probably the disk is full"},
    {117, "Read error in the file %s"},
    {118, "File close error"},
    {119, "The required volume is absent"},
    {120, "The archive is either in unknown format or damaged"},
    {121, "Extracting from %s"},
    {123, "Next volume"},
    {124, "The archive header is corrupt"},
    {125, "Close"},
    {126, "Error"},
    {127,
     "Errors encountered while performing the operation\nLook at the information window for "
     "more details"},
    {128, "bytes"},
    {129, "modified on"},
    {130, "folder is not accessible"},
    {131,
     "Some files could not be created.\nPlease close all applications, reboot Windows and "
     "restart this installation"},
    {132,
     "Some installation files are corrupt.\nPlease download a fresh copy and retry the "
     "installation"},
    {133, "All files"},
    {150, "<ul><li>Press <b>Install</b> button to start extraction.</li><br><br>"},
    {151, "<li>Use <b>Browse</b> button to select the destination"},
    {152, "folder from the folders tree. It can be also entered"},
    {153, "manually.</lI><br><br>"},
    {154, "<lI>If the destination folder does not exist, it will be"},
    {155, "created automatically before extraction.</lI></ul>"},
    {160, "Skipping the link %s: its target %s lies outside the destination"},
    {161, "Cannot create the link %s"},
    {162, "Installed %d files (%s bytes) into %s in %s s"},
    {163,
     "Nothing was installed: there is no terminal to confirm on; run with /s to install "
     "without questions"},
    {164, "Keeping the existing %s"},
    {165, "The new name is empty"},
    {166, "\"%s\" is not a valid file name of at most 79 characters"},
    {167, "The following file already exists"},
    {168, "Would you like to replace the existing file"},
    {169, "with this one ?"},
    {170, "[y] Yes  [a] Yes to All  [r] Rename  [n] No  [l] No to All  [c] Cancel: "},
    {171, "New name (an empty line goes back): "},
    {172,
     "Cannot set the extended attribute %s on %s: %s (later ones that cannot be set are not "
     "reported)"},
    {173, "[Enter] %s   [b] %s   [c] %s: "},
    {174, "[Enter] %s   [c] %s: "},
    {175, "[Enter] %s: "},
    {176, "[a] %s   [d] %s: "},
    {177, "-- [Enter] more   "},
    {178, "[r] Retry   [c] Cancel: "},
    {179, "[y] Yes   [n] No: "},
    {180, "Type its path, or press [Enter] to try again   [c] %s: "},
    {181, "Password: "},
};

MessageTranslator gTranslator = nullptr;
MessageVariant gVariant = nullptr;
MessageSource gSource = nullptr;

constexpr int kRotatingBuffers = 8;
constexpr size_t kMessageBuffer = 256;
char gBuffers[kRotatingBuffers][kMessageBuffer];
int gNextBuffer = 0;

}  // namespace

const char* DefaultMessage(int32_t id) {
  for (const Entry& e : kStrings) {
    if (e.id == id) return e.text;
  }
  return "";
}

const char* LoadMessage(int32_t id) {
  // The index advances before use, so the first call fills buffer 1 and buffer 0 is reached on the
  // eighth. Clearing the first byte leaves an empty text when the source writes nothing.
  gNextBuffer = (gNextBuffer + 1) % kRotatingBuffers;
  char* buffer = gBuffers[gNextBuffer];
  buffer[0] = '\0';
  const char* text = gVariant != nullptr ? gVariant(id) : nullptr;
  // A non-null variant text bypasses the source. The source is asked only when no variant
  // answered, and it writes straight into the ring buffer.
  if (text == nullptr && gSource != nullptr) {
    gSource(id, buffer, kMessageBuffer);
  } else {
    if (text == nullptr) text = DefaultMessage(id);
    size_t n = 0;
    // Copies at most 255 bytes, so the terminator always fits. A longer text is cut by bytes.
    while (n + 1 < kMessageBuffer && text[n] != '\0') {
      buffer[n] = text[n];
      ++n;
    }
    buffer[n] = '\0';
  }
  // An empty text is looked up too: a block may give missing ids a text.
  if (gTranslator != nullptr) {
    // The untranslated text is saved whole so that it can be restored when the translation is
    // rejected.
    char english[kMessageBuffer];
    std::memcpy(english, buffer, kMessageBuffer);
    gTranslator(buffer, kMessageBuffer);
    // Texts are formats: a translation that would read other arguments than
    // the program passes (a string where it passes a number) is not used.
    if (!SameFormatArguments(english, buffer)) std::memcpy(buffer, english, kMessageBuffer);
  }
  return buffer;
}

// Passing null removes a hook. Each setter is a plain store.
void SetMessageVariant(MessageVariant variant) {
  gVariant = variant;
}

void SetMessageSource(MessageSource source) {
  gSource = source;
}

void SetMessageTranslator(MessageTranslator translator) {
  gTranslator = translator;
}

}  // namespace zeq
