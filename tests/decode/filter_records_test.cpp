/*
 * Tests how filter records are added and later applied when the window is flushed. Each record is
 * built from FilterRecordFields by the writer-side helpers and added to a FilterRecords store that
 * runs on a shared FilterMachine. FlushWindow then passes plain window bytes and filter output to
 * a Collector. The fixture fills a circular window of kFilterWindowMask + 1 bytes with a known
 * pattern, so expected output is built from slices of that window. Each test adds records at a
 * given write and flushed position before flushing, because pending filters decide where a flush
 * may stop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "decode/filter_records.h"
#include "zeqpack/lib/filters/bytecode_assembler.h"
#include "zeqpack/lib/filters/filter_bytecode.h"
#include "zeqpack/lib/filters/filter_record_writer.h"
#include "zeqpack/lib/filters/filter_transforms.h"

namespace zeq {
namespace {

using Bytes = std::vector<uint8_t>;

// Collects what a flush hands on, plain window bytes and filter output alike.
class Collector : public FilterFlushTarget {
 public:
  Collector(const Bytes& window, uint64_t& count) : window_(window), count_(count) {}
  void FlushRange(uint32_t from, uint32_t to) override {
    // Positions wrap through the mask, so from = mask - 7, to = 8 yields the last 8 window bytes
    // and then the first 8; from == to yields nothing.
    for (uint32_t p = from; p != to; p = (p + 1) & kFilterWindowMask) {
      out.push_back(window_[p]);
      ++count_;
    }
  }
  void WriteFiltered(const uint8_t* data, uint32_t size) override {
    out.insert(out.end(), data, data + size);
    // Counts calls, not bytes, so tests can tell how many filter outputs reached the sink.
    filteredRuns++;
  }
  Bytes out;
  int filteredRuns = 0;

 private:
  const Bytes& window_;
  uint64_t& count_;
};

// A program that adds 1 to the first byte of its region.
Bytes IncrementFirstByte() {
  BytecodeAssembler a;
  a.EmitByte(FilterOp::ADD, MemAt(0), Imm(1));
  return a.Finish();
}

class FilterRecordsTest : public ::testing::Test {
 protected:
  // sink keeps references to window and outputCount. Both are declared before sink, so they are
  // constructed before it binds to them.
  FilterRecordsTest() : window(kFilterWindowMask + 1), sink(window, outputCount) {
    // A non-constant pattern (window[0] = 5, window[1] = 18) so a shifted or missed byte shows up
    // in comparisons.
    for (size_t k = 0; k < window.size(); ++k) window[k] = uint8_t(k * 13 + 5);
  }

  bool Add(const FilterRecordFields& fields, uint32_t writePos, uint32_t flushedPos) {
    FilterRecordBody body = BuildFilterRecord(fields);
    return records.AddFilter(machine, body.first, body.bytes.data(), uint32_t(body.bytes.size()),
                             writePos, flushedPos);
  }

  uint32_t Flush(uint32_t flushedPos, uint32_t writePos) {
    // Returns the position the flush reached, which stops short of any pending region that is not
    // yet complete.
    return records.FlushWindow(machine, window.data(), flushedPos, writePos, outputCount, sink);
  }

  Bytes Window(uint32_t from, uint32_t to) const {
    return Bytes(window.begin() + from, window.begin() + to);
  }

  Bytes window;
  uint64_t outputCount = 0;
  Collector sink;
  FilterMachine machine;
  FilterRecords records;
};

TEST_F(FilterRecordsTest, RunsADeltaFilterOverItsRegion) {
  Bytes original(100);
  for (size_t k = 0; k < original.size(); ++k) original[k] = uint8_t(k * k);
  // Two-channel delta coding of 100 bytes, placed at window offset 10 to match the record's start.
  Bytes encoded = EncodeDelta(original.data(), 100, 2);
  std::copy(encoded.begin(), encoded.end(), window.begin() + 10);

  FilterRecordFields f;
  f.start = 10;
  f.length = 100;
  f.registerMask = 1;
  f.regs[0] = 2;
  f.bytecode = StandardFilterBytecode(KindDelta);
  ASSERT_TRUE(Add(f, 0, 0));
  ASSERT_EQ(records.pendingFilters.size(), 1u);
  EXPECT_EQ(records.pendingFilters[0]->regionStart, 10u);
  // Register 4 receives the region length.
  EXPECT_EQ(records.pendingFilters[0]->program.initialRegs[4], 100u);

  // The flush runs to 300: bytes 0..10 and 110..300 pass through unchanged, and 10..110 come back
  // decoded.
  EXPECT_EQ(Flush(0, 300), 300u);
  Bytes expected = Window(0, 10);
  expected.insert(expected.end(), original.begin(), original.end());
  Bytes tail = Window(110, 300);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(sink.out, expected);
  EXPECT_EQ(outputCount, 300u);
  EXPECT_FALSE(records.HasPending());
}

TEST_F(FilterRecordsTest, RecordWithoutNumberReusesNumberAndLength) {
  FilterRecordFields f;
  f.start = 0;
  f.length = 8;
  f.bytecode = IncrementFirstByte();
  ASSERT_TRUE(Add(f, 0, 0));
  FilterRecordFields g;
  // Without a number or length, the record reuses the previous filter and its length of 8. The
  // second entry is counted as one more use, and it points at the first filter's commands instead
  // of copying them.
  g.withNumber = false;
  g.withLength = false;
  g.start = 20;
  ASSERT_TRUE(Add(g, 0, 0));
  ASSERT_EQ(records.pendingFilters.size(), 2u);
  const FilterEntry& second = *records.pendingFilters[1];
  EXPECT_EQ(second.regionLength, 8u);
  EXPECT_EQ(second.useCount, 1u);
  EXPECT_EQ(second.program.initialRegs[5], 1u);
  EXPECT_EQ(second.program.parentCommands, records.knownFilters[0]->program.commands.data());

  Flush(0, 40);
  Bytes expected = Window(0, 40);
  expected[0]++;
  expected[20]++;
  EXPECT_EQ(sink.out, expected);
  EXPECT_EQ(sink.filteredRuns, 2);
}

TEST_F(FilterRecordsTest, LargeStartsUseThe258Form) {
  FilterRecordFields f;
  f.start = 300;
  f.length = 4;
  f.bytecode = IncrementFirstByte();
  FilterRecordBody body = BuildFilterRecord(f);
  // A start of 300 sets bit 0x40 of the first byte, and the start is relative to writePos: 1000 +
  // 300 = 1300.
  EXPECT_TRUE(body.first & 0x40);
  ASSERT_TRUE(Add(f, 1000, 1000));
  EXPECT_EQ(records.pendingFilters[0]->regionStart, 1300u);
}

TEST_F(FilterRecordsTest, ChainedFiltersRunOnTheFirstOutput) {
  FilterRecordFields f;
  f.start = 0;
  f.length = 16;
  f.bytecode = IncrementFirstByte();
  ASSERT_TRUE(Add(f, 0, 0));
  // g copies f's region but gets a new number, so the delta filter runs on the output of the
  // increment filter.
  FilterRecordFields g = f;
  g.number = 1;
  g.bytecode = StandardFilterBytecode(KindDelta);
  g.registerMask = 1;
  g.regs[0] = 1;
  ASSERT_TRUE(Add(g, 0, 0));

  Bytes region = Window(0, 16);
  region[0]++;
  Bytes delta(16);
  uint8_t prev = 0;
  // One-channel delta decoding: each output byte is the previous output minus the source byte.
  for (size_t k = 0; k < 16; ++k) delta[k] = prev = uint8_t(prev - region[k]);
  Flush(0, 16);
  EXPECT_EQ(sink.out, delta);
  EXPECT_EQ(sink.filteredRuns, 1);  // only the last output is written
}

TEST_F(FilterRecordsTest, RegionAcrossTheWindowEndIsAssembled) {
  // Eight bytes before the window end, so the 16-byte region wraps and the flush ends at position
  // 8.
  const uint32_t writePos = kFilterWindowMask + 1 - 8;
  FilterRecordFields f;
  f.start = 0;
  f.length = 16;
  f.bytecode = IncrementFirstByte();
  ASSERT_TRUE(Add(f, writePos, writePos));
  EXPECT_EQ(Flush(writePos, 8), 8u);
  Bytes expected = Window(writePos, kFilterWindowMask + 1);
  Bytes head = Window(0, 8);
  expected.insert(expected.end(), head.begin(), head.end());
  expected[0]++;
  EXPECT_EQ(sink.out, expected);
}

TEST_F(FilterRecordsTest, IncompleteRegionHoldsTheFlush) {
  FilterRecordFields f;
  f.start = 10;
  f.length = 100;
  f.bytecode = IncrementFirstByte();
  ASSERT_TRUE(Add(f, 0, 0));
  // The region 10..110 is not complete at 50, so the flush stops at its start, 10.
  EXPECT_EQ(Flush(0, 50), 10u);
  EXPECT_EQ(sink.out, Window(0, 10));
  EXPECT_EQ(Flush(10, 200), 200u);
  Bytes expected = Window(0, 200);
  expected[10]++;
  EXPECT_EQ(sink.out, expected);
}

TEST_F(FilterRecordsTest, RegionInTheNextPassIsSkippedOnce) {
  // Unflushed data from 100 to 1000: a start beyond the free distance to 100
  // (4 MB - 900) lies in the next pass of the window.
  FilterRecordFields f;
  // With writePos 1000, the absolute start wraps to 104, which lies in the next pass and not the
  // current one.
  f.start = kFilterWindowMask + 1 - 900 + 4;
  f.length = 4;
  f.bytecode = IncrementFirstByte();
  ASSERT_TRUE(Add(f, 1000, 100));
  ASSERT_TRUE(records.pendingFilters[0]->nextPass);
  // This flush passes over the region without running the filter and clears nextPass, so the entry
  // stays pending for a later pass.
  EXPECT_EQ(Flush(100, 1000), 1000u);
  EXPECT_EQ(sink.filteredRuns, 0);
  EXPECT_FALSE(records.pendingFilters[0]->nextPass);
  EXPECT_TRUE(records.HasPending());
}

TEST_F(FilterRecordsTest, MalformedRecordsAreRejected) {
  FilterRecordFields beyond;
  beyond.number = 1;  // the next new number is 0
  beyond.bytecode = IncrementFirstByte();
  EXPECT_FALSE(Add(beyond, 0, 0));

  FilterRecordFields noCode;  // a new number without bytecode reads size 0
  EXPECT_FALSE(Add(noCode, 0, 0));
  EXPECT_FALSE(records.HasPending());

  FilterRecordFields ok;
  ok.bytecode = IncrementFirstByte();
  ok.length = 4;
  ASSERT_TRUE(Add(ok, 0, 0));
  FilterRecordFields reset;
  // resetFirst empties both lists before this record is added, leaving one known and one pending
  // filter.
  reset.resetFirst = true;
  reset.bytecode = IncrementFirstByte();
  reset.length = 4;
  ASSERT_TRUE(Add(reset, 0, 0));
  EXPECT_EQ(records.knownFilters.size(), 1u);
  EXPECT_EQ(records.pendingFilters.size(), 1u);
}

TEST_F(FilterRecordsTest, UserDataLandsInTheGlobalArea) {
  BytecodeAssembler a;
  // Copies the byte at global offset 0x3C040, where the first byte of user data is stored, into
  // the region's first byte.
  a.EmitByte(FilterOp::MOV, MemAt(0), MemAt(0x3C040));
  FilterRecordFields f;
  f.length = 2;
  f.bytecode = a.Finish();
  f.userData = {0xAB, 0xCD};
  ASSERT_TRUE(Add(f, 0, 0));
  // 64 bytes of fixed global block plus 2 bytes of user data.
  EXPECT_EQ(records.pendingFilters[0]->program.globalBlock.size(), 66u);
  Flush(0, 2);
  EXPECT_EQ(sink.out, (Bytes{0xAB, window[1]}));
}

TEST_F(FilterRecordsTest, FramingCarriesTheBodyLength) {
  for (size_t n : {1u, 6u, 7u, 262u, 263u, 5000u}) {
    FilterRecordBody body;
    body.first = 0xA0;
    body.bytes.assign(n, 0x5A);
    Bytes framed = FrameFilterRecord(body);
    // The low three bits encode the body length. Forms 1 to 6 are the length itself, form 7 adds a
    // byte holding length - 7, and form 8 uses two big-endian bytes. For example, 262 uses form 7
    // with a byte of 255, and 263 needs form 8.
    uint32_t form = (framed[0] & 7) + 1;
    size_t length = form, header = 1;
    if (form == 7) {
      length = framed[1] + 7;
      header = 2;
    } else if (form == 8) {
      length = size_t(framed[1]) << 8 | framed[2];
      header = 3;
    }
    EXPECT_EQ(length, n);
    EXPECT_EQ(framed.size(), header + n);
    // The upper five bits of the first byte come from body.first unchanged.
    EXPECT_EQ(framed[0] & 0xF8, 0xA0);
  }
}

}  // namespace
}  // namespace zeq
