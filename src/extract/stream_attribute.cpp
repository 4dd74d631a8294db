/*
 * Turns a stored stream sub-block into an extended attribute of the extracted file.
 * StreamAttributeName decodes the UTF-16LE name, drops the leading colon and an optional ":$DATA"
 * type, refuses empty names and names holding NUL, ':', '/' or '\', and prefixes "user.".
 * WriteStreamAttribute then reads the sub-block's data and hands it to the platform. gWarned is
 * shared by WarnOnce and ResetStreamAttributeWarning.
 */
#include "extract/stream_attribute.h"

#include <vector>

#include "archive/archive_reader.h"
#include "archive/comment_reader.h"
#include "base/charset.h"
#include "base/dyn_array.h"
#include "base/error_state.h"
#include "base/messages.h"
#include "platform/file_metadata.h"

namespace zeq {

namespace {

constexpr char kAttributePrefix[] = "user.";
constexpr char16_t kDataType[] = u":$DATA";
// Units in ":$DATA" without the terminator: 6.
constexpr size_t kDataTypeSize = sizeof kDataType / sizeof kDataType[0] - 1;

bool gWarned = false;

bool EndsWithDataType(const std::u16string& name) {
  if (name.size() < kDataTypeSize) return false;
  size_t at = name.size() - kDataTypeSize;
  for (size_t i = 0; i < kDataTypeSize; ++i) {
    char16_t c = name[at + i];
    // Only ASCII letters are upper-cased, so ":$data" and ":$Data" match as well.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != kDataType[i]) return false;
  }
  return true;
}

void WarnOnce(const char* fileName, const std::string& attribute, const std::string& reason) {
  // Every refusal records Warning; only the message is limited to the first.
  RecordExitCode(ExitCode::Warning);
  if (gWarned) return;
  gWarned = true;
  ReportError(fileName, LoadMessage(kMsgStreamNotKept), attribute.c_str(), fileName,
              reason.c_str());
}

}  // namespace

bool StreamAttributeName(const uint8_t* nameBytes, size_t byteCount, std::string& attribute) {
  // An odd trailing byte is ignored: 7 bytes give 3 units.
  size_t units = byteCount / 2;
  std::u16string name(units, u'\0');
  LeBytesToWide(nameBytes, name.data(), units);
  // Two units at least, because a colon alone names nothing.
  if (units < 2 || name[0] != u':') return false;
  name.erase(0, 1);
  // ":foo:$DATA" becomes "foo:$DATA" after the erase and then "foo".
  if (EndsWithDataType(name)) name.resize(name.size() - kDataTypeSize);
  // "::$DATA" becomes ":$DATA" and then empty, so it is refused here.
  if (name.empty()) return false;
  for (char16_t c : name) {
    if (c == 0 || c == u':' || c == u'/' || c == u'\\') return false;
  }
  // Three bytes per unit plus the terminator.
  std::vector<char> narrow(name.size() * 3 + 1);
  if (!WideToAnsi(name.c_str(), narrow.data(), narrow.size())) return false;
  attribute = kAttributePrefix;
  attribute += narrow.data();
  return true;
}

void WriteStreamAttribute(ArchiveReader& reader, const char* name, const char16_t* wide) {
  const FileEntry& e = reader.subEntry;
  std::string attribute;
  if (!StreamAttributeName(e.extraData.data(), e.extraData.size(), attribute)) {
    RecordExitCode(ExitCode::DamagedData);
    return;
  }
  // The high word must be zero and the low word within kMaxAttributeValue.
  if (e.unpackedLow > kMaxAttributeValue || e.unpackedHigh != 0) {
    // Checked without keeping it: no file system here could take it.
    if (ReadSubBlockData(reader, nullptr, nullptr)) {
      WarnOnce(name, attribute, "too large for an extended attribute");
    }
    return;
  }
  DynArray<uint8_t> value;
  if (!ReadSubBlockData(reader, &value, nullptr)) return;
  std::string reason;
  switch (os::SetExtendedAttribute(name, wide, attribute.c_str(), value.Items(),
                                   static_cast<size_t>(value.Count()), &reason)) {
    case os::AttributeResult::Set:
      return;
    case os::AttributeResult::TooLarge:
      WarnOnce(name, attribute, "too large for an extended attribute here");
      return;
    // Any other result warns with the reason the platform call filled in.
    default:
      WarnOnce(name, attribute, reason);
      return;
  }
}

void ResetStreamAttributeWarning() {
  gWarned = false;
}

}  // namespace zeq
