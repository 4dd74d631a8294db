/*
 * A small printf-like formatter with its own parser. FormatTextV walks the format once and reads
 * each conversion's flags, width, precision and size prefix. It sends characters through an Output
 * that drops anything past the limit and adds the NUL at the end. NextArgumentKind repeats the
 * same parsing without arguments, so SameFormatArguments can check that two formats read the same
 * argument kinds.
 */
#include "base/format.h"

#include <cstdint>
#include <cstring>

namespace zeq {

namespace {

// Characters past the limit are dropped silently. Capacity 10 gives a limit of 9, and capacity
// 4096 is capped at 1024.
class Output {
 public:
  Output(char* out, size_t capacity)
      : out_(out),
        limit_(capacity == 0                 ? 0
               : capacity - 1 < kFormatLimit ? capacity - 1
                                             : kFormatLimit) {}
  void Put(char c) {
    if (used_ < limit_) out_[used_++] = c;
  }
  void Repeat(char c, int count) {
    for (int i = 0; i < count; ++i) Put(c);
  }
  size_t Finish() {
    if (out_ != nullptr && limit_ + 1 > 0) out_[used_] = '\0';
    return used_;
  }

 private:
  char* out_;
  size_t limit_;
  size_t used_ = 0;
};

// Padding is added only when the width exceeds the length. With width 5, "ab" becomes "   ab"
// right-aligned or "ab   " left-aligned; left alignment always pads with spaces.
void PutField(Output& o, const char* text, size_t length, int width, bool left, char pad) {
  int padding = width > static_cast<int>(length) ? width - static_cast<int>(length) : 0;
  if (!left) o.Repeat(pad, padding);
  for (size_t i = 0; i < length; ++i) o.Put(text[i]);
  if (left) o.Repeat(' ', padding);
}

}  // namespace

size_t FormatTextV(char* out, size_t capacity, const char* format, va_list args) {
  Output o(out, capacity);
  // A zero capacity returns before writing anything to `out`.
  if (capacity == 0) return 0;
  for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
    if (*p != '%') {
      o.Put(*p);
      continue;
    }
    // Keeps the position of the '%' so an unknown conversion can be echoed from there.
    const char* start = p++;
    bool left = false, zero = false, alt = false;
    // Flags may come in any order and may repeat.
    for (;; ++p) {
      if (*p == '-')
        left = true;
      else if (*p == '0')
        zero = true;
      else if (*p == '#')
        alt = true;
      else
        break;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    int precision = -1;
    // A '.' with no digits after it gives precision 0, which can shorten a string to nothing.
    if (*p == '.') {
      precision = 0;
      ++p;
      while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
    }
    bool isLong = false;
    // 'h' is consumed like 'l'; neither changes how the argument is read.
    if (*p == 'l' || *p == 'h') isLong = *p++ == 'l';
    char digits[40];
    switch (*p) {
      case '%':
        o.Put('%');
        break;
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        PutField(o, &c, 1, width, left, ' ');
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        // A null string prints as empty text.
        if (s == nullptr) s = "";
        size_t length = strlen(s);
        if (precision >= 0 && static_cast<size_t>(precision) < length) length = precision;
        PutField(o, s, length, width, left, ' ');
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        // The system formatter's integers are 32 bits wide, with or without 'l'.
        (void)isLong;
        uint32_t bits = va_arg(args, uint32_t);
        bool negative = (*p == 'd' || *p == 'i') && static_cast<int32_t>(bits) < 0;
        // The magnitude is taken in unsigned form, so INT32_MIN (0x80000000) prints as -2147483648
        // without overflow.
        uint32_t value = negative ? 0u - bits : bits;
        unsigned base = (*p == 'x' || *p == 'X') ? 16 : 10;
        const char* set = *p == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        char rev[16];
        int n = 0;
        do {
          rev[n++] = set[value % base];
          value /= base;
        } while (value != 0);
        while (n < precision && n < 16) rev[n++] = '0';
        int len = 0;
        if (negative) digits[len++] = '-';
        // "0x" or "0X" goes only before nonzero hex values; zero prints without a prefix.
        if (alt && base == 16 && bits != 0) {
          digits[len++] = '0';
          digits[len++] = *p;
        }
        int prefix = len;
        while (n > 0) digits[len++] = rev[--n];
        // With '-', the '0' flag is ignored. "%05d" with -42 gives width 5 and digits "-42"
        // (length 3, prefix 1), so it prints "-", "00", then "42": "-0042".
        if (zero && !left && width > len) {
          // Zeros go between the sign/prefix and the digits.
          for (int i = 0; i < prefix; ++i) o.Put(digits[i]);
          o.Repeat('0', width - len);
          for (int i = prefix; i < len; ++i) o.Put(digits[i]);
        } else {
          PutField(o, digits, len, width, left, ' ');
        }
        break;
      }
      default:
        // Unknown conversion: shown as written, as the system formatter does.
        for (const char* q = start; q <= p && *q != '\0'; ++q) o.Put(*q);
        // If the format ended inside a conversion, p steps back so the loop's ++p lands on the NUL
        // and ends the loop.
        if (*p == '\0') --p;
        break;
    }
  }
  return o.Finish();
}

namespace {

// The kind of the next argument `p` reads as FormatTextV parses it: 'i', 's',
// or 0 at the end of the format.
char NextArgumentKind(const char*& p) {
  // "%%" and unknown conversions read no argument, so they are passed over like plain text.
  while (p != nullptr && *p != '\0') {
    if (*p++ != '%') continue;
    while (*p == '-' || *p == '0' || *p == '#') ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == 'l' || *p == 'h') ++p;
    const char c = *p;
    if (c == '\0') break;
    ++p;
    if (c == 's') return 's';
    if (c == 'c' || c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X') return 'i';
  }
  return 0;
}

}  // namespace

// Only argument kinds are compared; flags, widths and the surrounding text may differ. "%5d%%%s"
// matches "%d %s", but "%d of %s" does not match "%s: %i".
bool SameFormatArguments(const char* a, const char* b) {
  for (;;) {
    const char kind = NextArgumentKind(a);
    if (kind != NextArgumentKind(b)) return false;
    if (kind == 0) return true;
  }
}

size_t FormatText(char* out, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  size_t n = FormatTextV(out, capacity, format, args);
  va_end(args);
  return n;
}

}  // namespace zeq
