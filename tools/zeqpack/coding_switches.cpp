/*
 * Parses the values of the method and filter switches into CodingOptions. Each parser returns
 * false for text it does not accept, and writes the options only after every check has passed, so
 * a refused value leaves them as they were.
 */
#include "coding_switches.h"

namespace zeq::cli {

bool ParseNumber(const std::string& text, uint32_t min, uint32_t max, uint32_t& value) {
  // At most nine digits keeps n below 10^9, so the sum cannot overflow. A sign, a space or an
  // empty text is refused, and "0032" reads as 32.
  if (text.empty() || text.size() > 9) return false;
  uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n < min || n > max) return false;
  value = n;
  return true;
}

bool ParseMethod(const std::string& text, CodingOptions& coding) {
  if (text == "auto") {
    coding.method = MethodChoice::Auto;
  } else if (text == "lz") {
    coding.method = MethodChoice::Lz;
  } else if (text == "ppm") {
    coding.method = MethodChoice::Ppm;
  } else {
    return false;
  }
  return true;
}

bool ParseFilter(const std::string& text, CodingOptions& coding) {
  if (text == "auto" || text == "off") {
    coding.filter = text == "auto" ? FilterChoice::Auto : FilterChoice::Off;
    return true;
  }
  FilterSpec f;
  size_t colon = text.find(':');
  std::string name = text.substr(0, colon);
  uint32_t n = 0;
  if (name == "x86" || name == "x86e8") {
    // The x86 filters take no argument, so "x86:1" is refused.
    if (colon != std::string::npos) return false;
    f.kind = name == "x86" ? KindX86CallJump : KindX86Call;
  } else if (colon == std::string::npos) {
    return false;
  } else if (name == "delta" || name == "audio") {
    // The filters keep one running value per channel, at most 32 of them.
    if (!ParseNumber(text.substr(colon + 1), 1, 32, n)) return false;
    f.kind = name == "delta" ? KindDelta : KindAudio;
    f.channels = n;
  } else if (name == "rgb") {
    // Rows of whole three-byte pixels, at least two of them.
    if (!ParseNumber(text.substr(colon + 1), 6, 1 << 20, n) || n % 3 != 0) return false;
    f.kind = KindRgb;
    f.width = n;
  } else {
    return false;
  }
  // Only a filter that has passed every check sets Forced and replaces the stored spec.
  coding.filter = FilterChoice::Forced;
  coding.forced = f;
  return true;
}

}  // namespace zeq::cli
