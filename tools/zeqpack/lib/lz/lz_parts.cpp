#include "zeqpack/lib/lz/lz_parts.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "zeqpack/lib/lz/lz_block_writer.h"
#include "zeqpack/lib/lz/lz_match_finder.h"
#include "zeqpack/lib/meter/work_meter.h"

namespace zeq {

namespace {

constexpr uint32_t kRecentMaxLength = 257;
constexpr uint32_t kMatchMaxLength = 260;

// The shortest form that copies `length` bytes from `distance` back under
// `real`; `out` gets literals when no copy form can.
void PutCopy(uint32_t length, uint32_t distance, LzCopyState& real, const uint8_t* bytes,
             std::vector<LzToken>& out) {
  LzToken t{};
  bool copy = true;
  if (real.recent[0] == distance && real.repeatLength == length) {
    t = LzToken::RepeatLast();
  } else if (auto slot = std::find(real.recent, real.recent + 4, distance) - real.recent;
             slot < 4 && length >= 2 && length <= kRecentMaxLength) {
    t = LzToken::Recent(static_cast<uint32_t>(slot), length);
  } else if (length == 2 && distance <= 256) {
    t = LzToken::Short(distance);
  } else if (length >= MinMatchLength(distance) && length <= kMatchMaxLength) {
    t = LzToken::Match(length, distance);
  } else {
    copy = false;
  }
  if (!copy) {
    for (uint32_t i = 0; i < length; ++i) out.push_back(LzToken::Literal(bytes[i]));
    return;
  }
  real.Apply(t);
  out.push_back(t);
}

struct Part {
  size_t from = 0;
  size_t size = 0;
  std::vector<std::vector<LzToken>> batches;
  bool done = false;
};

void ParsePart(LzEncoder& encoder, const uint8_t* data, Part& part) {
  std::vector<uint8_t> scratch;
  encoder.Begin(false, scratch);
  size_t history = std::min<size_t>(part.from, LzMatchFinder::kMaxDistance);
  if (history != 0) encoder.Prime(data + part.from - history, history);
  encoder.SetTokenLog(&part.batches);
  encoder.Feed(data + part.from, part.size, true);
  encoder.Finish(true);
}

// Puts the record groups whose first byte lies in what `tokens` cover (from
// data position `pos` on, the stream in state `state`) before the token that
// covers that byte.
void PlaceRecords(std::vector<LzToken>& tokens, LzCopyState state, size_t pos,
                  const LzRecordGroups& records, size_t& group, LzBlockWriter& writer) {
  std::vector<LzToken> out;
  out.reserve(tokens.size() + 16);
  for (const LzToken& t : tokens) {
    const uint32_t length = t.kind == LzTokenKind::RepeatLast ? state.repeatLength : t.length;
    for (; group < records.starts.size() && records.starts[group] < pos + length; ++group) {
      const uint32_t lead = static_cast<uint32_t>(records.starts[group] - pos);
      for (std::vector<uint8_t>& framed : records.frame(group, lead)) {
        out.push_back(LzToken::Filter(static_cast<uint32_t>(writer.filterRecords.size())));
        writer.filterRecords.push_back(std::move(framed));
      }
    }
    state.Apply(t);
    out.push_back(t);
    pos += length;
  }
  tokens = std::move(out);
}

}  // namespace

size_t RebaseTokens(std::vector<LzToken>& tokens, LzCopyState& assumed, LzCopyState& real,
                    const uint8_t* data) {
  std::vector<LzToken> out;
  out.reserve(tokens.size());
  size_t pos = 0;
  for (const LzToken& t : tokens) {
    uint32_t length = 0, distance = 0;
    switch (t.kind) {
      case LzTokenKind::Literal:
        out.push_back(t);
        pos += 1;
        continue;
      case LzTokenKind::Match:
      case LzTokenKind::Short:
        length = t.length;
        distance = t.value;
        break;
      case LzTokenKind::Recent:
        length = t.length;
        distance = assumed.recent[t.slot];
        break;
      case LzTokenKind::RepeatLast:
        length = assumed.repeatLength;
        distance = assumed.recent[0];
        break;
      default:
        out.push_back(t);
        continue;
    }
    const bool same = assumed == real;
    assumed.Apply(t);
    if (same) {
      // From the same state the token means the same copy.
      real.Apply(t);
      out.push_back(t);
    } else {
      PutCopy(length, distance, real, data + pos, out);
    }
    pos += length;
  }
  tokens = std::move(out);
  return pos;
}

void EncodeLzInParts(const LzEncoder::Params& params, const uint8_t* data, size_t size,
                     unsigned threads, std::vector<uint8_t>& out, const LzRecordGroups* records) {
  std::vector<Part> parts(size / kLzPartSize);
  for (size_t k = 0; k < parts.size(); ++k) {
    parts[k].from = k * kLzPartSize;
    parts[k].size = k + 1 < parts.size() ? kLzPartSize : size - parts[k].from;
  }
  // Parts are parsed in order, at most twice `threads` ahead of the one
  // being written, so that the tokens waiting stay few but no thread waits
  // for this one, which writes, to finish a part it parses itself.
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0, written = 0;
  const unsigned workers = std::max(threads, 1u);
  const size_t ahead = 2 * size_t{workers};
  const int slot = work::ThreadSlot();
  auto canTake = [&] { return next < parts.size() && next < written + ahead; };
  // Takes the next part and parses it, the lock released meanwhile.
  // Each thread keeps its encoder from part to part: fresh tables would be
  // faulted in anew for every part.
  auto parseNext = [&](std::unique_lock<std::mutex>& lock, std::unique_ptr<LzEncoder>& encoder) {
    Part& part = parts[next++];
    lock.unlock();
    if (encoder == nullptr) encoder = std::make_unique<LzEncoder>(params);
    ParsePart(*encoder, data, part);
    lock.lock();
    part.done = true;
    changed.notify_all();
  };
  auto worker = [&] {
    work::UseSlot(slot);
    std::unique_ptr<LzEncoder> encoder;
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return next == parts.size() || canTake(); });
      if (next == parts.size()) return;
      parseNext(lock, encoder);
    }
  };
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < std::min<size_t>(workers, parts.size()); ++i) helpers.emplace_back(worker);

  std::unique_ptr<LzEncoder> encoder;
  LzBlockWriter writer;
  writer.BeginEntry(false, out);
  LzCopyState real;
  size_t group = 0;
  for (size_t k = 0; k < parts.size(); ++k) {
    Part& part = parts[k];
    {
      std::unique_lock lock(mutex);
      // While its part is being parsed, this thread parses one further on.
      while (!part.done) {
        if (canTake()) {
          parseNext(lock, encoder);
        } else {
          changed.wait(lock);
        }
      }
    }
    LzCopyState assumed;
    const uint8_t* at = data + part.from;
    for (std::vector<LzToken>& batch : part.batches) {
      const LzCopyState before = real;
      const size_t covered = RebaseTokens(batch, assumed, real, at);
      if (records != nullptr && group < records->starts.size()) {
        PlaceRecords(batch, before, static_cast<size_t>(at - data), *records, group, writer);
      }
      at += covered;
      writer.Write(batch.data(), batch.size());
      std::vector<LzToken>().swap(batch);
    }
    {
      std::lock_guard lock(mutex);
      written = k + 1;
    }
    changed.notify_all();
  }
  writer.EndEntry(true);
  for (std::thread& t : helpers) t.join();
}

}  // namespace zeq
