// Parsing of the switches that choose PPM and filters for "a".
#pragma once

#include <cstdint>
#include <string>

#include "zeqpack/lib/coding/entry_encoder.h"

namespace zeq::cli {

// A decimal number within min..max.
bool ParseNumber(const std::string& text, uint32_t min, uint32_t max, uint32_t& value);
// "auto", "lz" or "ppm".
bool ParseMethod(const std::string& text, CodingOptions& coding);
// "auto", "off", "x86", "x86e8", "delta:N", "rgb:W" or "audio:N".
bool ParseFilter(const std::string& text, CodingOptions& coding);

}  // namespace zeq::cli
