#include "zeqpack/lib/entry_encoder.h"

#include <algorithm>

#include "zeqpack/lib/lz_encoder.h"

namespace zeq {

EntryEncoder::EntryEncoder(int level, bool solid)
    : level_(std::clamp(level, 0, LzEncoder::kMaxLevel)), solid_(solid && level_ > 0) {}

EntryEncoder::~EntryEncoder() = default;

void EntryEncoder::Encode(const uint8_t* data, size_t size, PackedEntry& out) {
  out = PackedEntry{};
  // Empty files have nothing to decode; storing them leaves the solid state
  // untouched on both sides.
  if (level_ == 0 || size == 0) return;
  if (!solid_ && size < kMinPackable) return;
  if (lz_ == nullptr) lz_ = std::make_unique<LzEncoder>(level_);
  out.solidEntry = solid_ && streamStarted_;
  lz_->Encode(data, size, out.solidEntry, out.packed);
  streamStarted_ = true;
  out.method = LzEncoder::MethodForLevel(level_);
  out.needVersion = kLzVersion;
  // Outside a solid archive the attempt can be dropped; inside, the decoder
  // must see the same stream the encoder has built.
  if (!solid_ && out.packed.size() >= size) {
    out = PackedEntry{};
  }
}

}  // namespace zeq
