/*
 * Decodes one byte at a time with a PPM model whose contexts and states live in the arena as
 * offsets from mem_. DecodePpmChar codes the byte in the current context. A context with one state
 * is coded against an adaptive probability in binProb, and larger ones against their states'
 * weights. On an escape it climbs to parents, masks the bytes already excluded, and lets a
 * seeTable entry estimate the escape weight. FinishSymbol then either steps to a ready child
 * context or calls UpdateContexts, which adds states and contexts and calls Restart when it finds
 * damage or runs out of arena. StartPpmBlock reads each block's header and builds a new model on a
 * reset.
 */
#include "decode/ppm_model.h"

#include <algorithm>
#include <cstring>

#include "decode/ppm_layout.h"

namespace zeq {

using namespace ppm;

namespace {

// Base escape values for the eight low binProb columns; RebuildModel sets row i to kBinScale minus
// each value divided by i+2.
constexpr uint16_t kBinEscInit[8] = {15581, 7999, 22975, 18675, 25761, 23228, 26162, 24657};
// Indexed by the top four bits of a binary context's probability after an escape. The value
// becomes escInit, which seeds the weight sum when UpdateContexts gives a one-state context a
// second state.
constexpr uint8_t kEscapeInit[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
// A state weight above this halves every weight of its context.
constexpr uint32_t kWeightLimit = 124;
// Binary probabilities are fractions of 2^14 = 16384.
constexpr uint32_t kBinScale = 1u << 14;
// Longest chain of states CreateChildren collects (order limit plus the found state).
constexpr int kMaxChain = 72;

}  // namespace

PpmModel::PpmModel() {
  std::memset(seeTable, 0, sizeof(seeTable));
  // seeDummy serves the context listing all 256 bytes; with its sum starting at 0, its estimate
  // starts at the minimum of 1.
  seeDummy = {0, 7, 0};
  std::memset(maskStamp, 0, sizeof(maskStamp));
  std::memset(seeRowOfCount, 0, sizeof(seeRowOfCount));
  std::memset(binRowOfCount, 0, sizeof(binRowOfCount));
  std::memset(highFlag, 0, sizeof(highFlag));
  std::memset(binProb, 0, sizeof(binProb));
}

// --- layout accessors ---

uint32_t PpmModel::Count(uint32_t c) const {
  // Contexts and states are byte offsets from mem_. A context whose Count is 1 keeps its only
  // state inline at kContextSole and has no States list.
  return Load16(mem_ + c + kContextCount);
}
void PpmModel::SetCount(uint32_t c, uint32_t v) {
  Store16(mem_ + c + kContextCount, static_cast<uint16_t>(v));
}
uint32_t PpmModel::WeightSum(uint32_t c) const {
  return Load16(mem_ + c + kContextWeightSum);
}
void PpmModel::SetWeightSum(uint32_t c, uint32_t v) {
  Store16(mem_ + c + kContextWeightSum, static_cast<uint16_t>(v));
}
uint32_t PpmModel::States(uint32_t c) const {
  return Load32(mem_ + c + kContextStates);
}
void PpmModel::SetStates(uint32_t c, uint32_t v) {
  Store32(mem_ + c + kContextStates, v);
}
uint32_t PpmModel::Parent(uint32_t c) const {
  return Load32(mem_ + c + kContextParent);
}
void PpmModel::SetParent(uint32_t c, uint32_t v) {
  Store32(mem_ + c + kContextParent, v);
}
uint32_t PpmModel::Child(uint32_t s) const {
  return Load32(mem_ + s + kStateChild);
}
void PpmModel::SetChild(uint32_t s, uint32_t v) {
  Store32(mem_ + s + kStateChild, v);
}

void PpmModel::SwapStates(uint32_t a, uint32_t b) {
  // Exchanges two whole state records: byte, weight and child together.
  uint8_t t[kStateSize];
  std::memcpy(t, mem_ + a, kStateSize);
  std::memcpy(mem_ + a, mem_ + b, kStateSize);
  std::memcpy(mem_ + b, t, kStateSize);
}

// The state of `x` for byte `ch`, or 0 when `x` has none (only a damaged
// model gets there; callers restart or fail instead of walking off the list).
uint32_t PpmModel::FindState(uint32_t x, uint8_t ch) const {
  uint32_t n = Count(x);
  if (n == 1) return Ch(x + kContextSole) == ch ? x + kContextSole : 0;
  uint32_t p = States(x);
  if (!Inside(p) || n > 256) return 0;
  for (uint32_t i = 0; i < n; ++i, p += kStateSize) {
    if (Ch(p) == ch) return p;
  }
  return 0;
}

// --- block header and model life ---

bool PpmModel::StartPpmBlock(PpmByteSource& input, int32_t& escape) {
  uint32_t flags = input.FetchByte();
  // Flags: 0x20 means reset, followed by a size byte; 0x40 means a new escape byte follows.
  // Without a reset, an existing arena is required.
  bool reset = (flags & 0x20) != 0;
  uint32_t size = 0;
  if (reset) {
    size = input.FetchByte();
  } else if (arena.capacity() == 0) {
    return false;
  }
  if (flags & 0x40) escape = input.FetchByte();
  coder.StartCoder(&input);
  if (reset) {
    // The low five bits give the order minus one, and orders above 16 step by 3: low bits 17 give
    // 18, which becomes 16 + 2 * 3 = 22. Low bits of 0 (order 1) drop the model and fail the
    // block.
    int order = static_cast<int>(flags & 0x1F) + 1;
    if (order > 16) order = 16 + (order - 16) * 3;
    if (order == 1) {
      StopArena();
      return false;
    }
    // The size byte is the arena's size in megabytes, minus one.
    arena.StartArena(size + 1);
    mem_ = arena.Base();
    BeginModel(order);
  }
  // Without a reset the previous model continues; the block succeeds only when a current context
  // exists.
  return current != 0;
}

void PpmModel::StopArena() {
  arena.StopArena();
  mem_ = nullptr;
  current = top = lastState = 0;
}

void PpmModel::BeginModel(int order) {
  maskEpoch = 1;
  orderLimit = order;
  RebuildModel();
  // The parent's state count minus one picks a binProb column offset: 0 for 1 state, 2 for 2
  // states, 4 for 3 to 11, and 6 for 12 up.
  binRowOfCount[0] = 0;
  binRowOfCount[1] = 2;
  for (int i = 2; i < 11; ++i) binRowOfCount[i] = 4;
  for (int i = 11; i < 256; ++i) binRowOfCount[i] = 6;
  seeRowOfCount[0] = 0;
  seeRowOfCount[1] = 1;
  seeRowOfCount[2] = 2;
  // Counts 1 to 3 map to rows 0 to 2; after that, row v covers v-2 counts (row 3 one count, row 4
  // two, row 5 three), so the 253 counts from 4 to 256 end at row 24, the last of 25.
  for (int i = 3, v = 3, left = 1; i < 256; ++i) {
    seeRowOfCount[i] = static_cast<uint8_t>(v);
    if (--left == 0) {
      ++v;
      left = v - 2;
    }
  }
  // Bytes from 64 up add 8 to a column offset.
  for (int i = 0; i < 256; ++i) highFlag[i] = i < 64 ? 0 : 8;
  seeDummy.sumShift = 7;
}

void PpmModel::RebuildModel() {
  std::memset(maskStamp, 0, sizeof(maskStamp));
  arena.ResetArena();
  // streakInit is negative, so BinarySlot adds column 32 (the sign bit) until hits raise streak to
  // 0. At order 6 it starts at -7.
  streakInit = -std::min(orderLimit, 12) - 1;
  // A rebuilt model has one root context listing all 256 bytes with weight 1 each; 256 states take
  // 128 units, two to a unit.
  current = top = arena.TakeContextUnit();
  SetParent(current, 0);
  orderDrop = orderLimit;
  SetCount(current, 256);
  SetWeightSum(current, 257);
  uint32_t states = arena.TakeUnits(128);
  SetStates(current, states);
  lastState = states;
  streak = streakInit;
  lastHit = 0;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t s = states + i * kStateSize;
    mem_[s + kStateCh] = static_cast<uint8_t>(i);
    mem_[s + kStateWeight] = 1;
    SetChild(s, 0);
  }
  for (int i = 0; i < 128; ++i) {
    for (int k = 0; k < 8; ++k) {
      uint16_t v = static_cast<uint16_t>(kBinScale - kBinEscInit[k] / (i + 2));
      // Each value is copied to the same k in all eight groups of 8 columns.
      for (int m = 0; m < 64; m += 8) binProb[i][k + m] = v;
    }
  }
  for (int i = 0; i < 25; ++i) {
    for (int k = 0; k < 16; ++k) {
      // SEE sums start higher in later rows: 80 in row 0, up to 1040 in row 24.
      seeTable[i][k] = {static_cast<uint16_t>((5 * i + 10) * 8), 3, 4};
    }
  }
}

void PpmModel::Restart() {
  RebuildModel();
  // An epoch of 0 makes FinishSymbol clear every mask stamp and start again at 1, because 0 would
  // match all the cleared stamps.
  maskEpoch = 0;
}

// --- decoding ---

// The steps shared with the encoder are built into this loop (fewer
// instructions: no calls, the coder's fields kept in registers); the model's
// maintenance, rarer and larger, stays out of line.
[[gnu::flatten]] int PpmModel::DecodePpmChar() {
  if (!Inside(current)) return -1;
  // Start the loads the next steps need together: the parent (binary
  // contexts and escapes) and the state list, or, for a binary context, the
  // sole state's child, which is the next context after a hit.
  __builtin_prefetch(mem_ + States(current));
  uint32_t parent = Parent(current);
  __builtin_prefetch(mem_ + parent);
  // The parent's state list serves an escape and the update after a hit; a
  // one-state parent has none (its own unit is fetched instead). Chosen
  // without a branch: a wrong guess would be found only when the parent
  // arrives and would throw away the decoding done meanwhile.
  if (parent != 0) {
    uint32_t list = States(parent);
    uint32_t many = 0u - (Count(parent) != 1 ? 1u : 0u);
    __builtin_prefetch(mem_ + (parent ^ ((list ^ parent) & many)));
  }
  // A count of 1 marks a binary context: its inline state is coded as a hit or an escape against
  // one probability out of kBinScale.
  if (Count(current) != 1) {
    if (!Inside(States(current)) || !DecodeInContext(current)) return -1;
    coder.Consume();
  } else {
    uint16_t* slot = BinarySlot(current);
    if (coder.CountBelowShifted(*slot)) {
      BinaryHit(current + kContextSole, slot);
    } else {
      BinaryEscape(current + kContextSole, slot);
    }
    coder.Consume();
  }
  // lastState is 0 after any escape. The loop climbs to the nearest parent with bytes not yet
  // masked and decodes among those, until a byte is found.
  while (lastState == 0) {
    coder.Normalize();
    if (!ClimbToUnmasked() || !DecodeInMaskedContext(current)) return -1;
    coder.Consume();
  }
  int c = Ch(lastState);
  FinishSymbol();
  coder.Normalize();
  return c;
}

bool PpmModel::DecodeInContext(uint32_t x) {
  uint32_t p = States(x);
  // The first states are the likeliest: start loading their children while
  // the count is being worked out (a list holds at least two states).
  __builtin_prefetch(mem_ + Child(p));
  __builtin_prefetch(mem_ + Child(p + kStateSize));
  // The span is the weight sum, and a count at or above it fails. The first state is tested on its
  // own before the loop.
  if (!coder.ScaleSpan(WeightSum(x)) || !coder.CountBelow(coder.total)) return false;
  uint32_t h = Weight(p);
  if (coder.CountBelow(h)) {
    FirstStateHit(x, p);
    return true;
  }
  if (lastState == 0) return false;
  uint32_t count = Count(x);
  for (uint32_t i = 1; i < count; ++i) {
    p += kStateSize;
    h += Weight(p);
    if (coder.CountBelow(h)) {
      LaterStateHit(x, p, h);
      return true;
    }
  }
  // When no state matches, the span from h up to the weight sum is the escape.
  UnmaskedEscape(x, h);
  return true;
}

bool PpmModel::DecodeInMaskedContext(uint32_t x) {
  uint32_t count = Count(x);
  // d is the number of x's bytes not yet masked; it must be positive and must fit the 256-entry
  // list.
  int32_t d = static_cast<int32_t>(count) - maskedCount;
  if (d <= 0 || d > 255 || !Inside(States(x))) return false;
  SeeContext* e = MaskedEstimator(x, static_cast<uint32_t>(d));
  uint32_t list[256];
  uint32_t h = 0;
  uint32_t found = CollectUnmasked(x, static_cast<uint32_t>(d), list, &h);
  // coder.total holds MaskedEstimator's escape estimate. The span is that estimate plus h, the
  // unmasked weights, with the escape placed above h.
  if (!coder.ScaleSpan(coder.total + h) || !coder.CountBelow(coder.total)) return false;
  if (coder.CountBelow(h)) {
    uint32_t run = 0;
    uint32_t i = 0;
    for (;; ++i) {
      run += Weight(list[i]);
      if (coder.CountBelow(run)) break;
    }
    coder.cumHigh = run;
    coder.cumLow = run - Weight(list[i]);
    MaskedHit(x, e, list[i]);
  } else {
    coder.cumLow = h;
    coder.cumHigh = coder.total;
    MaskedEscape(x, e, list, found);
  }
  return true;
}

// --- coder-neutral steps ---

uint16_t* PpmModel::BinarySlot(uint32_t ctx) {
  // The column adds lastHit (0 or 1), the parent-count offset (0 to 6), highBits of the previous
  // byte (0 or 8), twice this byte's flag (0 or 16) and 32 while streak is negative, so it stays
  // below 64. The row is the state's weight minus one.
  highBits = highFlag[Ch(lastState)];
  uint32_t s = ctx + kContextSole;
  uint32_t parentCount = Count(Parent(ctx));
  uint32_t column = lastHit + binRowOfCount[(parentCount - 1) & 255] + highBits +
                    2 * highFlag[Ch(s)] + ((static_cast<uint32_t>(streak >> 26)) & 0x20);
  return &binProb[(Weight(s) - 1) & 127][column];
}

void PpmModel::BinaryHit(uint32_t s, uint16_t* slot) {
  uint32_t p = *slot;
  lastState = s;
  // The weight cap of 128 keeps the row index below 128.
  if (Weight(s) < 128) SetWeight(s, Weight(s) + 1);
  coder.cumLow = 0;
  coder.cumHigh = p;
  *slot = static_cast<uint16_t>(p + 128 - ((p + 32) >> 7));
  lastHit = 1;
  ++streak;
}

void PpmModel::BinaryEscape(uint32_t s, uint16_t* slot) {
  uint32_t p = *slot;
  coder.cumLow = p;
  // An escape lowers it by about 1/128, so 8192 becomes 8128; the new value's top four bits pick
  // escInit.
  p = static_cast<uint16_t>(p - ((p + 32) >> 7));
  *slot = static_cast<uint16_t>(p);
  coder.cumHigh = kBinScale;
  escInit = kEscapeInit[(p >> 10) & 15];
  maskedCount = 1;
  // Only the sole byte is masked, stamped with the current epoch.
  maskStamp[Ch(s)] = maskEpoch;
  lastHit = 0;
  lastState = 0;
}

void PpmModel::FirstStateHit(uint32_t x, uint32_t p) {
  // The next context is this state's child: start its load before the updates.
  __builtin_prefetch(mem_ + Child(p));
  uint32_t h = Weight(p);
  coder.cumHigh = h;
  // lastHit is 1 when the first state alone held more than half of the span; streak grows by the
  // same amount.
  lastHit = 2 * h > coder.total ? 1 : 0;
  streak += lastHit;
  lastState = p;
  SetWeight(p, h + 4);
  SetWeightSum(x, WeightSum(x) + 4);
  if (h + 4 > kWeightLimit) HalveCounts(x);
  coder.cumLow = 0;
}

void PpmModel::LaterStateHit(uint32_t x, uint32_t p, uint32_t h) {
  __builtin_prefetch(mem_ + Child(p));
  lastHit = 0;
  coder.cumHigh = h;
  coder.cumLow = h - Weight(p);
  lastState = p;
  SetWeight(p, Weight(p) + 4);
  SetWeightSum(x, WeightSum(x) + 4);
  // A hit state that now outweighs its predecessor trades places with it, which keeps heavy states
  // near the front where the search starts.
  uint32_t before = p - kStateSize;
  if (Weight(p) > Weight(before)) {
    SwapStates(p, before);
    lastState = before;
    if (Weight(before) > kWeightLimit) HalveCounts(x);
  }
}

void PpmModel::UnmaskedEscape(uint32_t x, uint32_t h) {
  lastHit = 0;
  highBits = highFlag[Ch(lastState)];
  coder.cumLow = h;
  uint32_t count = Count(x);
  uint32_t p = States(x);
  // Masks every byte of x. maskedCount records how many, and ClimbToUnmasked passes over parents
  // whose count equals it.
  for (uint32_t i = 0; i < count; ++i, p += kStateSize) maskStamp[Ch(p)] = maskEpoch;
  maskedCount = static_cast<int32_t>(count);
  lastState = 0;
  coder.cumHigh = coder.total;
}

SeeContext* PpmModel::MaskedEstimator(uint32_t x, uint32_t d) {
  uint32_t count = Count(x);
  // The context listing all 256 bytes uses the shared dummy, with an escape weight of 1.
  if (count == 256) {
    coder.total = 1;
    return &seeDummy;
  }
  int32_t spread = static_cast<int32_t>(Count(Parent(x))) - static_cast<int32_t>(count);
  int32_t unmasked = static_cast<int32_t>(d);
  // Column bits: 1 when fewer bytes are unmasked than the parent has beyond x; 2 when the weight
  // sum is below 11 per state; 4 when more bytes were masked than remain; plus highBits (0 or 8).
  uint32_t column = (unmasked < spread ? 1 : 0) + (WeightSum(x) < 11 * count ? 2 : 0) +
                    (maskedCount > unmasked ? 4 : 0) + highBits;
  SeeContext* e = &seeTable[seeRowOfCount[d - 1]][column];
  // The estimate r = sum >> sumShift is taken out of sum now, and MaskedEscape gives it back. Sum
  // 80 with shift 3 gives 10, leaving 70 after a hit, or 80 again after an escape.
  uint32_t r = e->sum >> e->sumShift;
  e->sum = static_cast<uint16_t>(e->sum - r);
  coder.total = r != 0 ? r : 1;
  return e;
}

uint32_t PpmModel::CollectUnmasked(uint32_t x, uint32_t d, uint32_t* list, uint32_t* h) {
  uint32_t count = Count(x);
  uint32_t p = States(x);
  uint32_t found = 0;
  uint32_t sum = 0;
  // Without branches: whether a state is masked is close to random. The list
  // has room for a write past the last unmasked state.
  for (uint32_t i = 0; i < count && found < d; ++i, p += kStateSize) {
    uint32_t unmasked = maskStamp[Ch(p)] != maskEpoch ? 1 : 0;
    list[found] = p;
    found += unmasked;
    sum += Weight(p) & (0u - unmasked);
  }
  *h = sum;
  return found;
}

void PpmModel::MaskedHit(uint32_t x, SeeContext* e, uint32_t p) {
  __builtin_prefetch(mem_ + Child(p));
  // Each time the countdown runs out, sum doubles and sumShift rises by one, up to 7. The estimate
  // keeps its value while later changes weigh half as much.
  if (e->sumShift < 7 && --e->countdown == 0) {
    e->sum = static_cast<uint16_t>(e->sum * 2);
    e->countdown = static_cast<uint8_t>(3 << e->sumShift);
    ++e->sumShift;
  }
  lastState = p;
  SetWeight(p, Weight(p) + 4);
  SetWeightSum(x, WeightSum(x) + 4);
  if (Weight(p) > kWeightLimit) HalveCounts(x);
  // A new epoch unmasks every byte for the next symbol.
  ++maskEpoch;
  streak = streakInit;
}

void PpmModel::MaskedEscape(uint32_t x, SeeContext* e, const uint32_t* list, uint32_t d) {
  // Every byte collected as unmasked is now masked too, so the whole of x counts as masked.
  for (uint32_t i = 0; i < d; ++i) maskStamp[Ch(list[i])] = maskEpoch;
  e->sum = static_cast<uint16_t>(e->sum + coder.total);
  maskedCount = static_cast<int32_t>(Count(x));
}

bool PpmModel::ClimbToUnmasked() {
  do {
    // orderDrop rises by one per level climbed; it is 0 only while the current context has the
    // model's full order.
    ++orderDrop;
    current = Parent(current);
    if (!Inside(current)) return false;
  } while (Count(current) == static_cast<uint32_t>(maskedCount));
  return true;
}

void PpmModel::FinishSymbol() {
  uint32_t child = Child(lastState);
  // At full order, with a child above textPos (a real context rather than text), the model just
  // steps to it with no update.
  if (orderDrop == 0 && child > arena.textPos) {
    current = top = child;
    // The next byte starts with this context; its line is rarely cached.
    __builtin_prefetch(mem_ + child);
    return;
  }
  UpdateContexts();
  if (maskEpoch == 0) {
    maskEpoch = 1;
    std::memset(maskStamp, 0, sizeof(maskStamp));
  }
}

// --- model maintenance ---

[[gnu::noinline]] void PpmModel::HalveCounts(uint32_t x) {
  uint32_t oc = Count(x);
  uint32_t states = States(x);
  // Moves the state just hit to the front by swaps; it gains 4 before the halving.
  for (uint32_t p = lastState; p != states && p > states; p -= kStateSize) {
    SwapStates(p, p - kStateSize);
  }
  SetWeight(states, Weight(states) + 4);
  SetWeightSum(x, WeightSum(x) + 4);
  // esc starts as the sum minus the first weight. Subtracting each other weight in the loop leaves
  // the escape share.
  int32_t esc = static_cast<int32_t>(WeightSum(x)) - Weight(states);
  // Below full order the halving rounds up, so a weight of 1 stays 1. At full order it rounds
  // down, and a weight of 1 becomes 0 so its state is dropped below.
  uint32_t a = orderDrop != 0 ? 1 : 0;
  SetWeight(states, (Weight(states) + a) >> 1);
  SetWeightSum(x, Weight(states));
  for (uint32_t i = 1; i < oc; ++i) {
    uint32_t p = states + i * kStateSize;
    esc -= Weight(p);
    SetWeight(p, (Weight(p) + a) >> 1);
    SetWeightSum(x, WeightSum(x) + Weight(p));
    // Insertion step that keeps the list in descending weight order.
    if (Weight(p) > Weight(p - kStateSize)) {
      uint8_t moving[kStateSize];
      std::memcpy(moving, mem_ + p, kStateSize);
      uint32_t q = p;
      do {
        std::memcpy(mem_ + q, mem_ + q - kStateSize, kStateSize);
        q -= kStateSize;
      } while (q != states && moving[kStateWeight] > Weight(q - kStateSize));
      std::memcpy(mem_ + q, moving, kStateSize);
    }
  }
  uint32_t last = states + (oc - 1) * kStateSize;
  // Trailing states with weight 0 are removed, each adding 1 to the escape share; at least one
  // state stays.
  if (Weight(last) == 0) {
    uint32_t z = 0;
    while (z + 1 < oc && Weight(last - z * kStateSize) == 0) ++z;
    esc += static_cast<int32_t>(z);
    uint32_t count = oc - z;
    SetCount(x, count);
    // With one state left, it moves inline into the context. Its weight is halved (rounding up)
    // once for each halving of esc, until esc is at most 1, and its block of (oc+1)/2 units is
    // freed.
    if (count == 1) {
      uint8_t t[kStateSize];
      std::memcpy(t, mem_ + states, kStateSize);
      do {
        t[kStateWeight] = static_cast<uint8_t>(t[kStateWeight] - (t[kStateWeight] >> 1));
        esc >>= 1;
      } while (esc > 1);
      arena.ReleaseBlock(states, (oc + 1) / 2);
      std::memcpy(mem_ + x + kContextSole, t, kStateSize);
      lastState = x + kContextSole;
      return;
    }
  }
  uint32_t count = Count(x);
  // The escape share adds back half of itself, rounded up.
  SetWeightSum(x, WeightSum(x) + static_cast<uint32_t>(esc - (esc >> 1)));
  // Two states share a unit, so the block shrinks only when the unit count changes: 5 states in 3
  // units down to 3 states in 2 units.
  if ((oc + 1) / 2 != (count + 1) / 2) {
    SetStates(x, arena.ShrinkBlock(states, (oc + 1) / 2, (count + 1) / 2));
  }
  lastState = States(x);
}

[[gnu::noinline]] void PpmModel::UpdateContexts() {
  uint8_t fCh = Ch(lastState);
  uint32_t fWeight = Weight(lastState);
  uint32_t fChild = Child(lastState);

  // While the found state is still light, the parent's state for the same byte gains weight as
  // well. In a list it gains 2 below 115, moving up one place when it ties or beats its
  // predecessor; as a sole state it gains 1 below 32.
  uint32_t p = 0;
  uint32_t c = Parent(current);
  if (fWeight < 31 && c != 0) {
    if (!Inside(c)) return Restart();
    __builtin_prefetch(mem_ + Parent(c));
    if (Count(c) != 1) {
      uint32_t states = States(c);
      p = FindState(c, fCh);
      if (p == 0) return Restart();
      if (p != states && Weight(p) >= Weight(p - kStateSize)) {
        SwapStates(p, p - kStateSize);
        p -= kStateSize;
      }
      if (Weight(p) < 115) {
        SetWeight(p, Weight(p) + 2);
        SetWeightSum(c, WeightSum(c) + 2);
      }
    } else {
      p = c + kContextSole;
      if (Weight(p) < 32) SetWeight(p, Weight(p) + 1);
    }
  }

  // At full order, the chain of child contexts is built straight away.
  if (orderDrop == 0) {
    uint32_t child = CreateChildren(true, p);
    SetChild(lastState, child);
    current = top = child;
    if (child == 0) Restart();
    return;
  }

  // Below full order, the byte is appended to the text. successor points just past it and becomes
  // the child of the states added below; CreateChildren turns such text positions into contexts
  // later.
  mem_[arena.textPos++] = fCh;
  uint32_t successor = arena.textPos;
  // Text reaching the units area restarts the model.
  if (arena.textPos >= arena.unitsBase) return Restart();

  if (fChild != 0) {
    // A child at or below textPos points into the text rather than at a context, so the contexts
    // it stands for are built here.
    if (fChild <= arena.textPos) {
      fChild = CreateChildren(false, p);
      if (fChild == 0) return Restart();
    }
    // When the next context has full order, the states added below link straight to it instead of
    // to the text.
    if (--orderDrop == 0) {
      successor = fChild;
      if (top != current) --arena.textPos;
    }
  } else {
    SetChild(lastState, successor);
    // A state with no child gets the text position, and the next context is then current itself.
    fChild = current;
  }

  uint32_t ns = Count(current);
  // s0 is current's weight sum beyond one per state, less the found state's extra weight; it
  // scales the weights of the new states.
  uint32_t s0 = WeightSum(current) - ns - (fWeight - 1);
  int guard = 0;
  // Each context from top down to current missed the byte and gets a state for it. guard gives up
  // after 256 steps on a parent chain that loops.
  for (uint32_t y = top; y != current; y = Parent(y)) {
    if (!Inside(y) || ++guard > 256) return Restart();
    uint32_t k = Count(y);
    if (k != 1) {
      if (k >= 256) return Restart();
      // An even count fills its units at two states each, so the block grows by one unit before
      // the new state is added.
      if ((k & 1) == 0) {
        uint32_t grown = arena.GrowBlock(States(y), k / 2);
        if (grown == 0) return Restart();
        SetStates(y, grown);
      }
      uint32_t ws = WeightSum(y);
      // The weight sum gains 1 when this context has fewer than half of current's states, and 2
      // more when it has at most a quarter and a sum of at most 8 per state.
      ws += (2 * k < ns ? 1 : 0) + 2 * ((4 * k <= ns ? 1 : 0) & (ws <= 8 * k ? 1 : 0));
      SetWeightSum(y, ws);
    } else {
      // A sole state moves from inline into a one-unit block. Its weight doubles, capped at 120,
      // and the sum starts from that weight plus escInit, plus 1 when current has more than 3
      // states.
      uint32_t q = arena.TakeUnits(1);
      if (q == 0) return Restart();
      std::memcpy(mem_ + q, mem_ + y + kContextSole, kStateSize);
      SetStates(y, q);
      uint32_t w = Weight(q);
      SetWeight(q, w < 30 ? 2 * w : 120);
      SetWeightSum(y, Weight(q) + static_cast<uint32_t>(escInit) + (ns > 3 ? 1 : 0));
    }
    uint32_t ws = WeightSum(y);
    // Scales the found weight against s0 + ws. For example, fWeight 2, ws 10 and sf 30 give cf =
    // 64, which is under 180, so the weight is 2 and the sum grows by 3. Weights 4 to 7 are added
    // to the sum in full.
    uint32_t cf = 2 * fWeight * (ws + 6);
    uint32_t sf = s0 + ws;
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf ? 1 : 0) + (cf >= 4 * sf ? 1 : 0);
      SetWeightSum(y, ws + 3);
    } else {
      cf = 4 + (cf >= 9 * sf ? 1 : 0) + (cf >= 12 * sf ? 1 : 0) + (cf >= 15 * sf ? 1 : 0);
      SetWeightSum(y, ws + cf);
    }
    uint32_t s = States(y) + k * kStateSize;
    mem_[s + kStateCh] = fCh;
    mem_[s + kStateWeight] = static_cast<uint8_t>(cf);
    SetChild(s, successor);
    SetCount(y, k + 1);
  }
  // The next symbol starts from the context that follows the found state.
  current = top = fChild;
}

uint32_t PpmModel::CreateChildren(bool skip, uint32_t p1) {
  uint32_t x = current;
  // u is a text position. Every new context gets one state for the byte at u, with child u+1.
  uint32_t u = Child(lastState);
  // The new contexts' state comes from the text at u, far back as a rule.
  __builtin_prefetch(mem_ + u);
  uint32_t list[kMaxChain];
  int n = 0;
  uint32_t p = 0;
  bool walk = true;
  // With skip, lastState stays out of the chain, because the caller links the result to lastState
  // itself.
  if (!skip) {
    list[n++] = lastState;
    if (Parent(x) == 0) walk = false;
  }
  if (walk) {
    bool haveState = false;
    // p1 is the parent's state that UpdateContexts already found, which saves one search.
    if (p1 != 0) {
      p = p1;
      x = Parent(x);
      haveState = true;
    }
    for (;;) {
      if (!haveState) {
        x = Parent(x);
        if (!Inside(x)) return 0;
        // Walking up is a chain of misses (context, then its state list):
        // start the next context's state list and the one after's context
        // while x is searched.
        uint32_t g = Parent(x);
        __builtin_prefetch(mem_ + g);
        if (Inside(g)) {
          __builtin_prefetch(mem_ + Parent(g));
          __builtin_prefetch(mem_ + (Count(g) != 1 ? States(g) : g));
        }
        p = FindState(x, Ch(lastState));
        if (p == 0) return 0;
      }
      haveState = false;
      // The walk goes up while each parent's state still points at the same text position,
      // collecting those states. The first state with a different child gives the context the
      // chain hangs from.
      if (Child(p) != u) {
        x = Child(p);
        break;
      }
      // A chain longer than kMaxChain returns 0, and the caller restarts the model.
      if (n == kMaxChain) return 0;
      list[n++] = p;
      if (Parent(x) == 0) break;
    }
  }
  if (n == 0) return x;
  if (u >= arena.unitsBase) return 0;

  uint8_t newCh = mem_[u];
  uint32_t newChild = u + 1;
  uint32_t newWeight;
  // The new weight follows x's state for that byte. For example, cf 10 and s0 4 give 1 + (20 + 12
  // - 1) / 8 = 4, while a light cf gives 1 or 2.
  if (Count(x) == 1) {
    newWeight = Weight(x + kContextSole);
  } else {
    if (x <= arena.textPos) return 0;
    uint32_t q = FindState(x, newCh);
    if (q == 0) return 0;
    uint32_t cf = Weight(q) - 1u;
    uint32_t s0 = WeightSum(x) - Count(x) - cf;
    if (2 * cf <= s0) {
      newWeight = 1 + (5 * cf > s0 ? 1 : 0);
    } else if (2 * s0 == 0) {
      newWeight = 1;  // only a damaged model has no weight outside this state
    } else {
      newWeight = 1 + (2 * cf + 3 * s0 - 1) / (2 * s0);
    }
  }
  // Builds from the lowest order up. Each new one-state context hangs below x and becomes the
  // child of the collected state at that level; the last one built is returned.
  for (int i = n - 1; i >= 0; --i) {
    uint32_t c1 = arena.TakeContextUnit();
    if (c1 == 0) return 0;
    SetCount(c1, 1);
    uint32_t s = c1 + kContextSole;
    mem_[s + kStateCh] = newCh;
    mem_[s + kStateWeight] = static_cast<uint8_t>(newWeight);
    SetChild(s, newChild);
    SetParent(c1, x);
    SetChild(list[i], c1);
    x = c1;
  }
  return x;
}

}  // namespace zeq
