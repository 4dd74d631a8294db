// The security descriptor file of "-acl": read whole and checked to be a
// self-relative descriptor before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeq::cli {

// Reports on the error stream and returns the exit code when the file
// cannot be used (0 when it can).
int LoadSecurityFile(const std::string& path, std::vector<uint8_t>& descriptor);

}  // namespace zeq::cli
