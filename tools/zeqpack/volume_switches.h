// The switches of "a" that split the output into volumes.
#pragma once

#include <cstdint>
#include <string>

namespace zeq::cli {

// Smaller volumes would hold little more than their own headers.
inline constexpr uint64_t kMinVolumeSize = 4096;

// Bytes, or a number with the suffix k, m or g (powers of 1024); at least
// kMinVolumeSize.
bool ParseVolumeSize(const std::string& text, uint64_t& size);

// Splits the finished archive `whole` into the volumes of `archive`, removes
// `whole`, and reports the volumes written; the process exit code.
int SplitOutput(const std::string& whole, const std::string& archive, const std::string& module,
                uint64_t volumeSize, bool oldStyleNames, uint64_t moduleTail = 0);

}  // namespace zeq::cli
