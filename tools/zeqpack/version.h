#pragma once

namespace zeq::cli {

inline constexpr char kVersion[] = "1.0";

}  // namespace zeq::cli
