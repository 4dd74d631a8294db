// Text conversions and name decoding over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/safe_name.h"
#include "base/unicode_name.h"
#include "html/html_text.h"

// Each converter runs only for the memory checks; every result is discarded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  zeq::LooksLikeHtml(text.c_str());
  zeq::HtmlToPlainText(text.c_str());
  zeq::PlainTextToHtml(text.c_str());
  // The size's lowest bit picks the second argument, so both forms are reached.
  zeq::BuildHtmlDocument(text.c_str(), (size & 1) != 0);

  char16_t wide[1024];
  zeq::DecodeUtf8(text.c_str(), wide, 1024);
  char relative[1024];
  zeq::RelativePart(text.c_str(), relative, sizeof relative);
  // The first half of the bytes is the narrow name and the rest the packed data; for size 7, cut
  // is 3, which gives three bytes of name and four of data.
  size_t cut = size / 2;
  std::string narrow(text.c_str(), text.size() < cut ? text.size() : cut);
  zeq::PackedNameState state{};
  zeq::DecodePackedName(state, narrow.c_str(), data + cut, size - cut, wide, 1024);
  return 0;
}
