// The PPM model as it stood before its speed work, built only for the test
// that compares the optimised decoder with it byte for byte. Keep it
// unchanged: it is the record of what the decoder must produce.
#pragma once

#include <cstdint>

#include "decode/reference/ppm_reference_arena.h"
#include "decode/reference/ppm_reference_coder.h"

namespace zeq::reference {

struct SeeContext {
  uint16_t sum;
  uint8_t sumShift;
  uint8_t countdown;
};

class PpmModel {
 public:
  PpmModel();
  PpmModel(const PpmModel&) = delete;
  PpmModel& operator=(const PpmModel&) = delete;

  // Reads a block header from `input` (at a byte boundary; the first byte
  // carries the PPM flag 0x80) and starts the range decoder on the bytes that
  // follow. Sets `escape` when the header carries a new escape byte. Without
  // the reset flag the model continues where it stood. False: no usable
  // model (order-1 header, or no reset on a model without memory).
  // DecodePpmChar keeps reading from `input`, so it must live as long as the
  // block does (across solid entries too, when they continue the block).
  bool StartPpmBlock(PpmByteSource& input, int32_t& escape);

  // The next byte, or -1 when the data cannot be decoded.
  int DecodePpmChar();

  // Frees the arena; the model is empty until the next reset header.
  void StopArena();

  bool HasModel() const { return current != 0; }
  int orderLimitValue() const { return orderLimit; }

 private:
  friend class PpmReferenceProbe;

  // --- byte-layout accessors (offsets into the arena) ---
  uint32_t Count(uint32_t c) const;
  void SetCount(uint32_t c, uint32_t v);
  uint32_t WeightSum(uint32_t c) const;
  void SetWeightSum(uint32_t c, uint32_t v);
  uint32_t States(uint32_t c) const;
  void SetStates(uint32_t c, uint32_t v);
  uint32_t Parent(uint32_t c) const;
  void SetParent(uint32_t c, uint32_t v);
  uint8_t Ch(uint32_t s) const { return mem_[s]; }
  uint8_t Weight(uint32_t s) const { return mem_[s + 1]; }
  void SetWeight(uint32_t s, uint32_t v) { mem_[s + 1] = static_cast<uint8_t>(v); }
  uint32_t Child(uint32_t s) const;
  void SetChild(uint32_t s, uint32_t v);
  void SwapStates(uint32_t a, uint32_t b);
  bool Inside(uint32_t p) const { return p > arena.textPos && p <= arena.arenaEnd; }

  // --- model life ---
  void BeginModel(int order);
  void RebuildModel();
  void Restart();

  // --- coder-neutral steps shared by the decoder and the encoder ---
  // One-state context: the probability slot for its sole state (sets highBits).
  uint16_t* BinarySlot(uint32_t ctx);
  void BinaryHit(uint32_t s, uint16_t* slot);
  void BinaryEscape(uint32_t s, uint16_t* slot);
  // Context without masks: the first state, a later state (h = running sum
  // through it), or the escape (h = sum of all weights).
  void FirstStateHit(uint32_t x, uint32_t p);
  void LaterStateHit(uint32_t x, uint32_t p, uint32_t h);
  void UnmaskedEscape(uint32_t x, uint32_t h);
  // Context with masks: estimator choice, collection of unmasked states.
  SeeContext* MaskedEstimator(uint32_t x, uint32_t d);
  uint32_t CollectUnmasked(uint32_t x, uint32_t d, uint32_t* list, uint32_t* h);
  void MaskedHit(uint32_t x, SeeContext* e, uint32_t p);
  void MaskedEscape(uint32_t x, SeeContext* e, const uint32_t* list, uint32_t d);
  // Climbs to the next context with unmasked states; false outside the arena.
  bool ClimbToUnmasked();
  // After a byte was coded: follow the child or update the contexts.
  void FinishSymbol();

  bool DecodeInContext(uint32_t x);
  bool DecodeInMaskedContext(uint32_t x);
  void HalveCounts(uint32_t x);
  void UpdateContexts();
  uint32_t CreateChildren(bool skip, uint32_t p1);
  uint32_t FindState(uint32_t x, uint8_t ch) const;

  SeeContext seeTable[25][16];
  SeeContext seeDummy;
  uint32_t current = 0;
  uint32_t top = 0;
  uint32_t lastState = 0;
  int32_t maskedCount = 0;
  int32_t escInit = 0;
  int32_t orderDrop = 0;
  int32_t orderLimit = 0;
  int32_t streak = 0;
  int32_t streakInit = 0;
  uint8_t maskStamp[256];
  uint8_t seeRowOfCount[256];
  uint8_t binRowOfCount[256];
  uint8_t highFlag[256];
  uint8_t maskEpoch = 0;
  uint8_t lastHit = 0;
  uint8_t highBits = 0;
  uint16_t binProb[128][64];
  RangeDecoder coder;
  PpmArena arena;
  uint8_t* mem_ = nullptr;
};

}  // namespace zeq::reference
