/*
 * Turns a file's extended attributes into stream records. ReadFileStreams lists the user
 * attributes of a path, asks StreamNameFor for each one's stored name, then reads its value. An
 * attribute is kept only when both steps succeed. Each dropped attribute, and a listing that
 * fails, adds one line to `notes` instead of stopping the caller.
 */
#include "zeqpack/lib/subblocks/file_streams.h"

#include "base/charset.h"
#include "platform/file_metadata.h"

namespace zeq {

namespace {

constexpr char kUserPrefix[] = "user.";
constexpr size_t kUserPrefixSize = sizeof kUserPrefix - 1;

}  // namespace

bool StreamNameFor(const std::string& attribute, std::vector<uint8_t>& storedName) {
  if (attribute.compare(0, kUserPrefixSize, kUserPrefix) != 0) return false;
  std::string name(1, ':');
  name.append(attribute, kUserPrefixSize, std::string::npos);
  // A size below 2 means nothing follows "user."; the search starts at 1 to pass over the ':' this
  // code put in front itself.
  if (name.size() < 2 || name.find_first_of(":/\\", 1) != std::string::npos) return false;
  std::vector<char16_t> wide(name.size() + 1);
  if (!AnsiToWide(name.c_str(), wide.data(), wide.size())) return false;
  size_t units = 0;
  while (wide[units] != 0) ++units;
  // Bytes that are no UTF-8 would come back as other characters.
  std::vector<char> back(units * 3 + 1);
  if (!WideToAnsi(wide.data(), back.data(), back.size()) || name != back.data()) return false;
  // Two bytes per UTF-16 unit and no terminator, so ":ab" is stored as 6 bytes.
  storedName.resize(units * 2);
  WideToLeBytes(wide.data(), storedName.data(), units);
  return true;
}

void ReadFileStreams(const std::string& path, std::vector<FileStream>& streams,
                     std::vector<std::string>& notes) {
  // Emptied first, so a failed listing leaves no streams from an earlier call.
  streams.clear();
  std::vector<std::string> names;
  std::string reason;
  if (!os::ListUserAttributes(path.c_str(), names, &reason)) {
    notes.push_back("cannot list the extended attributes of " + path + ": " + reason);
    return;
  }
  for (const std::string& attribute : names) {
    FileStream stream;
    stream.attribute = attribute;
    if (!StreamNameFor(attribute, stream.storedName)) {
      notes.push_back("left out the extended attribute " + attribute + " of " + path +
                      ": its name cannot be a stream name");
      continue;
    }
    if (!os::GetExtendedAttribute(path.c_str(), attribute.c_str(), stream.data, &reason)) {
      notes.push_back("cannot read the extended attribute " + attribute + " of " + path + ": " +
                      reason);
      continue;
    }
    streams.push_back(std::move(stream));
  }
}

}  // namespace zeq
