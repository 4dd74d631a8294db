// The data a file carries besides its contents, as the archive keeps it:
// extended attributes in the "user." namespace become alternate data
// streams ("STM" sub-blocks), named ":<name>" in UTF-16LE, so that an
// installer on Windows writes them as streams and one on Linux as the same
// attributes again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeq {

struct FileStream {
  std::string attribute;            // "user.<name>"
  std::vector<uint8_t> storedName;  // ":<name>" as UTF-16LE bytes
  std::vector<uint8_t> data;
};

// The stored stream name for an attribute: false when the attribute is not
// in the "user." namespace, its name is empty, not UTF-8, or holds a
// character no stream name may hold (':', '/', '\').
bool StreamNameFor(const std::string& attribute, std::vector<uint8_t>& storedName);

// The user attributes of the file or folder at `path` (a link's own are not
// read). Attributes that cannot be read or named as streams are left out,
// each with a line in `notes`.
void ReadFileStreams(const std::string& path, std::vector<FileStream>& streams,
                     std::vector<std::string>& notes);

}  // namespace zeq
