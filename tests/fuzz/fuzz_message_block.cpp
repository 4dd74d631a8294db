// The message block (translations stored before the archive) over arbitrary
// bytes: escapes and line ends processed, entries looked up by key, texts
// translated into buffers of every size, right-to-left and dialog scaling
// read, never outside the block or the buffers.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/message_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeq::MessageTable table;
  zeq::SetMessageBlock(table, reinterpret_cast<const char*>(data), size);
  zeq::DetectRightToLeft(table, false);
  zeq::DetectRightToLeft(table, true);

  static const char* const kEnglish[] = {
      "Extracting %s", "CRC failed in %s", "Unexpected end of archive", "Install", "", "Cancel"};
  // The first byte picks the output's capacity, so that every cut is tried;
  // on the heap at exactly that size, so that a byte past it is caught.
  const size_t capacity = size > 0 ? 1 + data[0] : 64;
  std::unique_ptr<char[]> output(new char[capacity]);
  for (const char* english : kEnglish) {
    zeq::TranslateText(table, output.get(), capacity, english, nullptr, zeq::kStringKind);
    zeq::TranslateText(table, output.get(), capacity, english, "STARTDLG", zeq::kDialogKind);
    char key[9];
    zeq::FormatMessageKey(zeq::MessageKey(zeq::kStringKind, nullptr, english), key);
    zeq::FindMessageEntry(table, key);
  }
  for (const char* dialog : {"STARTDLG", "LICENSEDLG", "ASKNEXTVOL", "GETPASSWORD1"}) {
    zeq::DialogScaling scale = zeq::DialogScale(table, dialog);
    zeq::ScaleChildRect({10, 20, 300, 200}, {0, 0, 400, 300}, 4, 20, scale);
  }
  return 0;
}
