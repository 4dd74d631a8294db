/*
 * Codes bytes with a PPM model into an arithmetic-coded block. StartBlock writes the block's flag
 * byte, the memory size when the model is reset, and an optional new escape byte, then starts the
 * coder and, on reset, a fresh model. EncodeChar codes one symbol in the current context and keeps
 * moving to masked contexts while it is not found. Literals, filter records, matches and block
 * ends are built from EncodeChar, with control codes sent after the escape byte. A failure sets
 * ok_, which stays set: the EncodeChar calls and the StartBlock after it return false.
 */
#include "zeqpack/lib/ppm/ppm_encoder.h"

#include <algorithm>

#include "decode/ppm_layout.h"
#include "zeqpack/lib/meter/work_meter.h"

namespace zeq {

using ppm::kContextSole;
using ppm::kStateSize;

PpmEncoder::PpmEncoder(std::vector<uint8_t>* out) : out_(out) {}

int PpmEncoder::RepresentableOrder(int order) {
  // Orders up to 16 stay as they are; above that, only steps of three are kept. For example, 20
  // becomes 16 + (4/3)*3 = 19, and 64 stays 64.
  order = std::clamp(order, 2, 64);
  if (order <= 16) return order;
  return 16 + (order - 16) / 3 * 3;
}

bool PpmEncoder::StartBlock(bool reset, const PpmOptions& options, int newEscape) {
  if (!reset && !model_.HasModel()) return Fail();
  int order = RepresentableOrder(options.order);
  // The order fits in five bits: order 19 gives (19-16)/3+15 = 16, and 64 gives 31. Bit 0x80 is
  // always set.
  uint32_t orderBits = order <= 16 ? order - 1 : (order - 16) / 3 + 15;
  uint32_t megabytes = static_cast<uint32_t>(std::clamp(options.memoryMb, 1, 256));
  uint8_t flags = static_cast<uint8_t>(0x80 | orderBits);
  if (reset) flags |= 0x20;
  if (newEscape >= 0 && newEscape <= 255) flags |= 0x40;
  out_->push_back(flags);
  // The memory size, clamped to 1..256 MB, is stored minus one so that 256 fits in a byte.
  if (reset) out_->push_back(static_cast<uint8_t>(megabytes - 1));
  // The escape byte is written and changed only for a value in 0..255; otherwise escape_ keeps its
  // earlier value.
  if (flags & 0x40) {
    out_->push_back(static_cast<uint8_t>(newEscape));
    escape_ = newEscape;
  }
  coder_.Start(out_);
  if (reset) {
    model_.arena.StartArena(megabytes);
    model_.mem_ = model_.arena.Base();
    model_.BeginModel(order);
  }
  open_ = true;
  return ok_;
}

bool PpmEncoder::Fail() {
  ok_ = false;
  return false;
}

bool PpmEncoder::EncodeChar(uint8_t c) {
  PpmModel& m = model_;
  if (!ok_ || !open_ || !m.Inside(m.current)) return Fail();
  // A context with more than one state is coded by weights. A context with a single state is coded
  // as a binary hit or escape, and its probability comes from the model's slot.
  if (m.Count(m.current) != 1) {
    if (!m.Inside(m.States(m.current)) || !EncodeInContext(m.current, c)) return Fail();
  } else {
    uint32_t s = m.current + kContextSole;
    uint16_t* slot = m.BinarySlot(m.current);
    if (m.Ch(s) == c) {
      m.BinaryHit(s, slot);
    } else {
      m.BinaryEscape(s, slot);
    }
    if (!coder_.EncodeShifted(m.coder.cumLow, m.coder.cumHigh)) return Fail();
  }
  // While lastState stays 0, the symbol was not coded yet: the coder is normalized, the model
  // climbs to a context with unmasked states, and the symbol is tried there.
  while (m.lastState == 0) {
    coder_.Normalize();
    if (!m.ClimbToUnmasked() || !EncodeInMaskedContext(m.current, c)) return Fail();
  }
  m.FinishSymbol();
  coder_.Normalize();
  return true;
}

bool PpmEncoder::EncodeInContext(uint32_t x, uint8_t c) {
  PpmModel& m = model_;
  m.coder.total = m.WeightSum(x);
  uint32_t p = m.States(x);
  if (m.Ch(p) == c) {
    m.FirstStateHit(x, p);
  } else {
    // Returns false for a first-state miss when lastState is 0.
    if (m.lastState == 0) return false;
    uint32_t h = m.Weight(p);
    uint32_t count = m.Count(x);
    bool found = false;
    // h accumulates the weights up to and including each state. On a match it is the top of that
    // symbol's range; with no match it is the sum of all weights, which UnmaskedEscape uses for
    // the escape.
    for (uint32_t i = 1; i < count; ++i) {
      p += kStateSize;
      h += m.Weight(p);
      if (m.Ch(p) == c) {
        m.LaterStateHit(x, p, h);
        found = true;
        break;
      }
    }
    if (!found) m.UnmaskedEscape(x, h);
  }
  return coder_.Encode(m.coder.cumLow, m.coder.cumHigh, m.coder.total);
}

bool PpmEncoder::EncodeInMaskedContext(uint32_t x, uint8_t c) {
  PpmModel& m = model_;
  uint32_t count = m.Count(x);
  int32_t d = static_cast<int32_t>(count) - m.maskedCount;
  // d counts the states not masked yet. It must be 1..255 so that they fit in list.
  if (d <= 0 || d > 255 || !m.Inside(m.States(x))) return false;
  SeeContext* e = m.MaskedEstimator(x, static_cast<uint32_t>(d));
  uint32_t list[256];
  uint32_t h = 0;
  uint32_t found = m.CollectUnmasked(x, static_cast<uint32_t>(d), list, &h);
  m.coder.total += h;
  uint32_t run = 0;
  for (uint32_t i = 0; i < found; ++i) {
    run += m.Weight(list[i]);
    if (m.Ch(list[i]) == c) {
      // The symbol's range runs from the weight sum before it to the sum that includes it.
      m.coder.cumHigh = run;
      m.coder.cumLow = run - m.Weight(list[i]);
      m.MaskedHit(x, e, list[i]);
      return coder_.Encode(m.coder.cumLow, m.coder.cumHigh, m.coder.total);
    }
  }
  // With no match, the escape takes the range from h, the sum of unmasked weights, up to the
  // total.
  m.coder.cumLow = h;
  m.coder.cumHigh = m.coder.total;
  m.MaskedEscape(x, e, list, found);
  return coder_.Encode(m.coder.cumLow, m.coder.cumHigh, m.coder.total);
}

bool PpmEncoder::EncodeLiteral(uint8_t c) {
  if (c != escape_) return EncodeChar(c);
  // A data byte equal to the escape byte is sent as the escape followed by kCodeLiteralEscape.
  return EncodeChar(c) && EncodeChar(kCodeLiteralEscape);
}

bool PpmEncoder::EncodeLiterals(const uint8_t* data, size_t size) {
  constexpr size_t kSlice = 1 << 20;  // progress is noted once per slice
  for (size_t from = 0; from < size; from += kSlice) {
    size_t to = std::min(size, from + kSlice);
    for (size_t i = from; i < to; ++i) {
      if (!EncodeLiteral(data[i])) return false;
    }
    // Progress is noted after each slice of up to 1 MiB; a failure partway through a slice notes
    // nothing for it.
    work::Advance(to - from);
  }
  return true;
}

bool PpmEncoder::EncodeEndOfData() {
  if (!EncodeChar(static_cast<uint8_t>(escape_)) || !EncodeChar(kCodeEnd)) return false;
  FinishBlock();
  return true;
}

bool PpmEncoder::EncodeNewBlock() {
  if (!EncodeChar(static_cast<uint8_t>(escape_)) || !EncodeChar(kCodeNewBlock)) return false;
  FinishBlock();
  return true;
}

bool PpmEncoder::EncodeFilterRecord(uint8_t first, const uint8_t* body, size_t size) {
  // The length form in the low three bits of first: 1..6 goes as size-1; 7..262 goes as 6 plus one
  // byte size-7 (10 gives 6 then 3); larger sizes go as 7 plus two bytes high first (300 gives
  // 0x01, 0x2C).
  if (size == 0 || size > 0xFFFF) return Fail();
  first &= 0xF8;
  if (!EncodeChar(static_cast<uint8_t>(escape_)) || !EncodeChar(kCodeFilter)) return false;
  bool ok;
  if (size <= 6) {
    ok = EncodeChar(static_cast<uint8_t>(first | (size - 1)));
  } else if (size <= 262) {
    ok = EncodeChar(static_cast<uint8_t>(first | 6)) && EncodeChar(static_cast<uint8_t>(size - 7));
  } else {
    ok = EncodeChar(static_cast<uint8_t>(first | 7)) &&
         EncodeChar(static_cast<uint8_t>(size >> 8)) && EncodeChar(static_cast<uint8_t>(size));
  }
  for (size_t i = 0; ok && i < size; ++i) ok = EncodeChar(body[i]);
  return ok;
}

bool PpmEncoder::CanEncodeMatch(uint32_t length, uint32_t distance) {
  // Distance 1 repeats a byte, with length-4 in one byte (0..255). Other matches send distance-2
  // in three bytes (up to 0xFFFFFF) and length-32 in one byte.
  if (distance == 1) return length >= 4 && length <= 259;
  return distance >= 2 && distance <= 0x1000001 && length >= 32 && length <= 287;
}

bool PpmEncoder::EncodeMatch(uint32_t length, uint32_t distance) {
  if (!CanEncodeMatch(length, distance)) return false;
  if (!EncodeChar(static_cast<uint8_t>(escape_))) return false;
  if (distance == 1) {
    return EncodeChar(kCodeRepeatByte) && EncodeChar(static_cast<uint8_t>(length - 4));
  }
  uint32_t d = distance - 2;
  return EncodeChar(kCodeMatch) && EncodeChar(static_cast<uint8_t>(d >> 16)) &&
         EncodeChar(static_cast<uint8_t>(d >> 8)) && EncodeChar(static_cast<uint8_t>(d)) &&
         EncodeChar(static_cast<uint8_t>(length - 32));
}

void PpmEncoder::FinishBlock() {
  // Finishes the coder once; a second call does nothing until StartBlock opens a new block.
  if (!open_) return;
  coder_.Finish();
  open_ = false;
}

}  // namespace zeq
