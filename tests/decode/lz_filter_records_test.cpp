// Filter records in LZ blocks, decoded through the whole decoder: record
// forms, region placement in the window, chaining and the output counting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lz_test_support.h"
#include "zeqpack/lib/coding/mixed_stream_writer.h"
#include "zeqpack/lib/filters/bytecode_assembler.h"
#include "zeqpack/lib/filters/filter_bytecode.h"
#include "zeqpack/lib/filters/filter_record_writer.h"
#include "zeqpack/lib/filters/filter_transforms.h"
#include "zeqpack/lib/lz/lz_block_writer.h"

namespace zeq {
namespace {

using Bytes = std::vector<uint8_t>;
using test::LzHarness;
using test::PseudoRandomBytes;
using test::TokenModel;

constexpr uint32_t kWin = 4194304;

// XORs every byte of its region with R0 ^ 0x5A, in place.
Bytes XorProgram() {
  BytecodeAssembler a;
  uint32_t loop = a.NewLabel(), done = a.NewLabel();
  a.Emit(FilterOp::XOR, R(0), Imm(0x5A));
  a.Emit(FilterOp::MOV, R(1), Imm(0));
  a.Bind(loop);
  a.Emit(FilterOp::CMP, R(1), R(4));
  a.Emit(FilterOp::JAE, BytecodeAssembler::To(done));
  a.EmitByte(FilterOp::XOR, Mem(1), R(0));
  a.Emit(FilterOp::INC, R(1));
  a.Emit(FilterOp::JMP, BytecodeAssembler::To(loop));
  a.Bind(done);
  return a.Finish();
}

// Adds the first user-data byte to the first byte of the region.
Bytes AddUserByteProgram() {
  BytecodeAssembler a;
  a.Emit(FilterOp::MOVZX, R(2), MemAt(0x3C040));
  a.EmitByte(FilterOp::ADD, MemAt(0), R(2));
  return a.Finish();
}

// A stream of tokens with filter records, the plain output they decode to
// without filters, and the writer that frames it.
struct Stream {
  LzBlockWriter writer;
  std::vector<LzToken> tokens;
  uint64_t produced = 0;

  void Record(const FilterRecordFields& f) {
    writer.filterRecords.push_back(FrameFilterRecord(BuildFilterRecord(f)));
    tokens.push_back(LzToken::Filter(uint32_t(writer.filterRecords.size() - 1)));
  }
  void Literals(const Bytes& b) {
    for (uint8_t v : b) tokens.push_back(LzToken::Literal(v));
    produced += b.size();
  }
  // Long copies of the last byte: output grows fast.
  void Fill(uint64_t upTo) {
    while (produced + 258 <= upTo) {
      tokens.push_back(LzToken::Match(258, 1));
      produced += 258;
    }
    while (produced < upTo) {
      tokens.push_back(LzToken::Literal(uint8_t(produced * 7)));
      ++produced;
    }
  }
  Bytes Pack(bool solid = false) {
    Bytes out;
    writer.BeginEntry(solid, out);
    writer.Write(tokens.data(), tokens.size());
    writer.EndEntry(true);
    return out;
  }
  Bytes Plain() const {
    TokenModel m;
    m.Apply(tokens);
    return m.Take();
  }
};

void XorRange(Bytes& b, size_t from, size_t length, uint8_t key) {
  for (size_t k = from; k < from + length; ++k) b[k] ^= key;
}

FilterRecordFields XorRecord(uint32_t start, uint32_t length, bool first) {
  FilterRecordFields f;
  f.number = 0;
  f.start = start;
  f.length = length;
  if (first) f.bytecode = XorProgram();
  return f;
}

struct FormCase {
  const char* name;
  uint32_t start;
  uint8_t registerMask;
  uint32_t r0;
  uint8_t key;
};

TEST(LzFilterRecordsTest, RecordFormsPlaceAndParameteriseTheRegion) {
  const FormCase cases[] = {
      {"number and length", 100, 0, 0, 0x5A},
      {"start past 258", 258 + 40, 0, 0, 0x5A},
      {"registers", 7, 1, 0x0F, 0x55},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s;
    s.Literals(PseudoRandomBytes(30, 1));
    FilterRecordFields f = XorRecord(c.start, 300, true);
    f.registerMask = c.registerMask;
    f.regs[0] = c.r0;
    s.Record(f);
    s.Literals(PseudoRandomBytes(2000, 2));
    Bytes expected = s.Plain();
    XorRange(expected, 30 + c.start, 300, c.key);
    LzHarness h;
    EXPECT_EQ(h.Decode(s.Pack(), int64_t(expected.size())), expected);
  }
}

TEST(LzFilterRecordsTest, ReusedNumberLengthAndUserData) {
  Stream s;
  s.Record(XorRecord(10, 50, true));
  // Previous number and its previous length.
  FilterRecordFields again;
  again.withNumber = false;
  again.withLength = false;
  again.start = 400;
  s.Record(again);
  // A second program whose parameter comes in the user data.
  FilterRecordFields add;
  add.number = 1;
  add.start = 900;
  add.length = 20;
  add.bytecode = AddUserByteProgram();
  add.userData = {7, 0, 0, 0};
  s.Record(add);
  s.Literals(PseudoRandomBytes(1500, 3));
  Bytes expected = s.Plain();
  XorRange(expected, 10, 50, 0x5A);
  XorRange(expected, 400, 50, 0x5A);
  expected[900] = uint8_t(expected[900] + 7);
  LzHarness h;
  EXPECT_EQ(h.Decode(s.Pack(), int64_t(expected.size())), expected);
}

TEST(LzFilterRecordsTest, ChainedFiltersRunOnEachOthersOutput) {
  Stream s;
  FilterRecordFields one = XorRecord(100, 200, true);
  one.registerMask = 1;
  one.regs[0] = 0x5A ^ 0x01;  // XOR 0x01
  s.Record(one);
  FilterRecordFields two = XorRecord(100, 200, false);
  two.registerMask = 1;
  two.regs[0] = 0x5A ^ 0x10;  // XOR 0x10, over the first one's output
  s.Record(two);
  s.Literals(PseudoRandomBytes(1000, 4));
  Bytes expected = s.Plain();
  XorRange(expected, 100, 200, 0x11);
  LzHarness h;
  EXPECT_EQ(h.Decode(s.Pack(), int64_t(expected.size())), expected);
}

// The stream decodes to exactly `expected`.
void ExpectDecodesTo(Stream& s, const Bytes& expected) {
  LzHarness h;
  Bytes got = h.Decode(s.Pack(), int64_t(expected.size()));
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
}

TEST(LzFilterRecordsTest, RegionAcrossTheWindowEndIsAssembledFromBothPieces) {
  Stream s;
  s.Fill(kWin - 400);
  s.Record(XorRecord(300, 500, true));  // [kWin - 100, kWin + 400)
  s.Literals(PseudoRandomBytes(1200, 5));
  Bytes expected = s.Plain();
  XorRange(expected, kWin - 100, 500, 0x5A);
  ExpectDecodesTo(s, expected);
}

TEST(LzFilterRecordsTest, RegionInTheNextPassWaitsForItsBytes) {
  Stream s;
  s.Fill(kWin - 100);  // a flush has happened near the window's end
  s.Literals(PseudoRandomBytes(150, 6));
  // A start beyond the free space: the region lies one pass ahead, where the
  // window still holds bytes of this pass that are not handed on yet.
  const uint32_t start = kWin - 60;
  s.Record(XorRecord(start, 300, true));
  const uint64_t recordAt = s.produced;
  s.Fill(recordAt + start - 1000);
  s.Literals(PseudoRandomBytes(3000, 7));
  Bytes expected = s.Plain();
  XorRange(expected, recordAt + start, 300, 0x5A);
  ExpectDecodesTo(s, expected);
}

TEST(LzFilterRecordsTest, FilterOutputIsCountedAndWrittenBeyondTheLimit) {
  Stream s;
  s.Record(XorRecord(600, 300, true));
  s.Literals(PseudoRandomBytes(1000, 8));
  Bytes plain = s.Plain();
  Bytes filtered = plain;
  XorRange(filtered, 600, 300, 0x5A);
  Bytes packed = s.Pack();
  struct LimitCase {
    int64_t limit;
    Bytes expected;
  } cases[] = {
      {700, Bytes(filtered.begin(), filtered.begin() + 900)},
      {0, Bytes(filtered.begin() + 600, filtered.begin() + 900)},
      {1000, filtered},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.limit);
    LzHarness h;
    EXPECT_EQ(h.Decode(packed, c.limit), c.expected);
  }
}

TEST(LzFilterRecordsTest, NonSolidEntryDropsFiltersOfTheEntryBefore) {
  LzHarness h;
  Stream first;
  first.Record(XorRecord(5000, 100, true));  // beyond this entry's data
  first.Literals(PseudoRandomBytes(200, 9));
  EXPECT_EQ(h.Decode(first.Pack(), 200), first.Plain());

  Stream second;
  second.Literals(PseudoRandomBytes(6000, 10));
  EXPECT_EQ(h.Decode(second.Pack(), 6000), second.Plain());
}

TEST(LzFilterRecordsTest, MalformedRecordsEndTheEntryWithoutCrashing) {
  Stream s;
  FilterRecordFields beyond = XorRecord(0, 10, true);
  beyond.number = 5;  // numbers are given out in order
  s.Record(beyond);
  s.Literals(PseudoRandomBytes(100, 11));
  LzHarness h;
  EXPECT_TRUE(h.Decode(s.Pack(), 100).empty());

  Stream huge;
  huge.Record(XorRecord(0, kWin - 10, true));  // could never be complete
  huge.Literals(PseudoRandomBytes(100, 12));
  EXPECT_TRUE(h.Decode(huge.Pack(), 100).empty());
}

// The largest readable ELF executable among a few that every system has.
Bytes MachineExecutable() {
  const char* names[] = {"/usr/bin/cmake", "/usr/bin/bash", "/usr/bin/ls", "/bin/ls"};
  for (const char* name : names) {
    FILE* f = std::fopen(name, "rb");
    if (f == nullptr) continue;
    Bytes data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0 && data.size() < (6u << 20))
      data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    if (data.size() > 4 && data[0] == 0x7F && data[1] == 'E') return data;
  }
  return {};
}

TEST(LzFilterRecordsTest, X86FilterRestoresRealMachineCode) {
  Bytes exe = MachineExecutable();
  if (exe.empty()) GTEST_SKIP() << "no executable found";
  for (StandardFilterKind kind : {KindX86Call, KindX86CallJump}) {
    SCOPED_TRACE(int(kind));
    MixedStreamWriter writer;
    Bytes packed;
    ASSERT_TRUE(writer.EncodeWithFilter({kind}, exe.data(), exe.size(), 1, false, packed));
    LzHarness h;
    Bytes got = h.Decode(packed, int64_t(exe.size()));
    ASSERT_EQ(got.size(), exe.size());
    EXPECT_TRUE(got == exe);
  }
}

// Filtered data comes in chunks of several regions, each chunk's records
// placed ahead of it; the LZ history must run on across them. Here the
// second chunk repeats the first: coded against it, it costs little beside
// the first (a fresh history would code it anew). The data also wraps the
// window, so regions in the window's next pass are scheduled on the way.
TEST(LzFilterRecordsTest, FilteredChunksShareOneHistory) {
  const size_t kBlock = 1u << 20;
  Bytes block = PseudoRandomBytes(kBlock, 7);
  Bytes data;
  for (int i = 0; i < 5; ++i) data.insert(data.end(), block.begin(), block.end());
  MixedStreamWriter writer;
  Bytes packed;
  ASSERT_TRUE(writer.EncodeWithFilter({KindX86Call}, data.data(), data.size(), 1, false, packed));
  EXPECT_LT(packed.size(), kBlock + kBlock / 4);
  LzHarness h;
  EXPECT_TRUE(h.Decode(packed, int64_t(data.size())) == data);
}

// A filtered entry large enough to be parsed in parts: the whole entry is
// filtered first and each chunk's records go in before the token that covers
// the chunk's first byte, that many bytes ahead. Repeats of 300 bytes make
// the copies that cover chunk starts; the call opcodes of random bytes make
// a record read at the wrong distance restore the wrong bytes. Past 16 MB
// the records carry the modulo program.
TEST(LzFilterRecordsTest, FilteredEntryInPartsDecodesWhateverTheThreads) {
  Bytes data = PseudoRandomBytes(17u << 20, 11);
  for (size_t i = 1000; i + 600 < data.size(); i += 1500) {
    std::copy(data.begin() + i - 700, data.begin() + i - 400, data.begin() + i);
  }
  Bytes one, two;
  MixedStreamWriter a, b;
  a.SetLzPartThreads(1);
  b.SetLzPartThreads(2);
  ASSERT_TRUE(a.EncodeWithFilter({KindX86Call}, data.data(), data.size(), 1, false, one));
  ASSERT_TRUE(b.EncodeWithFilter({KindX86Call}, data.data(), data.size(), 1, false, two));
  EXPECT_TRUE(one == two);
  LzHarness h;
  EXPECT_TRUE(h.Decode(one, int64_t(data.size())) == data);
}

}  // namespace
}  // namespace zeq
