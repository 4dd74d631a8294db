/*
 * Builds a header's name field: plain ASCII names stay as they are, and other names become UTF-8
 * or the packed form. PackWideName codes each UTF-16 unit against the OEM byte at the same index,
 * after a first byte naming the most common high byte. BuildNameField joins the OEM name, a zero
 * byte and the packed bytes, then picks a form by NameForm.
 */
#include "zeqpack/lib/archive/tree_names.h"

#include <map>

#include "base/charset.h"

namespace zeq {

namespace {

enum Step : uint8_t {
  kLowByte = 0,     // high byte 0
  kHighByte = 1,    // high byte = the common one
  kWholeUnit = 2,   // both bytes
  kCopyNarrow = 3,  // a run of units equal to the narrow characters
};

constexpr size_t kMinRun = 2;
// A run is stored as its length minus 2 in one byte, so 129 units store 0x7F.
constexpr size_t kMaxRun = 0x7F + 2;

class StepWriter {
 public:
  explicit StepWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Add(Step step, std::initializer_list<uint8_t> bytes) {
    if (bitsLeft_ == 0) {
      flagPos_ = out_.size();
      out_.push_back(0);
      bitsLeft_ = 8;
    }
    bitsLeft_ -= 2;
    // Four steps share a flag byte, highest bits first: copy, then low, then whole gives 0xC0,
    // then 0xC0, then 0xC8.
    out_[flagPos_] = static_cast<uint8_t>(out_[flagPos_] | (step << bitsLeft_));
    out_.insert(out_.end(), bytes);
  }

 private:
  std::vector<uint8_t>& out_;
  size_t flagPos_ = 0;
  int bitsLeft_ = 0;
};

}  // namespace

std::vector<uint8_t> PackWideName(const std::u16string& wide, const std::string& oem) {
  std::map<uint8_t, size_t> highs;
  for (char16_t c : wide) {
    if ((c >> 8) != 0) ++highs[static_cast<uint8_t>(c >> 8)];
  }
  uint8_t high = 0;
  size_t best = 0;
  for (auto [h, n] : highs) {
    // The map rises and only a strictly larger count replaces best, so a tie goes to the lower
    // high byte. A name with no wide units keeps 0.
    if (n > best) best = n, high = h;
  }
  std::vector<uint8_t> out{high};
  StepWriter steps(out);
  size_t j = 0;
  while (j < wide.size()) {
    size_t run = 0;
    while (j + run < wide.size() && j + run < oem.size() && run < kMaxRun &&
           wide[j + run] == static_cast<uint8_t>(oem[j + run])) {
      ++run;
    }
    // A run of one would cost the same as a single step, so it falls through to one.
    if (run >= kMinRun) {
      steps.Add(kCopyNarrow, {static_cast<uint8_t>(run - 2)});
      j += run;
      continue;
    }
    char16_t c = wide[j];
    if ((c >> 8) == 0) {
      steps.Add(kLowByte, {static_cast<uint8_t>(c)});
    } else if ((c >> 8) == high) {
      steps.Add(kHighByte, {static_cast<uint8_t>(c)});
    } else {
      steps.Add(kWholeUnit, {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    }
    ++j;
  }
  return out;
}

NameField BuildNameField(const std::string& name, NameForm form) {
  NameField field;
  if (IsPlainAscii(name.c_str())) {
    field.bytes = name;
    return field;
  }
  field.unicode = true;
  std::u16string wide(name.size() + 1, u'\0');
  // When conversion fails, the field holds the UTF-8 name and is still marked Unicode.
  if (!AnsiToWide(name.c_str(), wide.data(), wide.size())) {
    field.bytes = name;
    return field;
  }
  wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
  std::string oem = name;
  AnsiToOemInPlace(oem.data());
  oem.resize(std::char_traits<char>::length(oem.c_str()));

  std::vector<uint8_t> packed = PackWideName(wide, oem);
  std::string packedField = oem;
  packedField.push_back('\0');
  packedField.append(packed.begin(), packed.end());

  bool usePacked =
      form == NameForm::Packed || (form == NameForm::Auto && packedField.size() < name.size());
  field.bytes = usePacked ? packedField : name;
  return field;
}

}  // namespace zeq
