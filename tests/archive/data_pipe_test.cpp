/*
 * Checks DataPipe's unpacked writes, its packed reads and its reset. Each test gets a fresh pipe
 * from the fixture, sets output modes or fields on it directly, writes or reads, and then checks
 * the public counters and CRC fields.
 */
#include <gtest/gtest.h>

#include <vector>

#include "archive/data_pipe.h"
#include "crypto/crc32.h"
#include "support/recording_frontend.h"

namespace zeq::test {
namespace {

class DataPipeTest : public ::testing::Test {
 protected:
  // The CRC table is built before each test body, ahead of any write that updates a CRC.
  void SetUp() override { BuildCrcTable(); }
  RecordingFrontend ui;
  DataPipe pipe;
};

TEST_F(DataPipeTest, MemoryOutputTakesWhatFitsAndCountsEverything) {
  uint8_t buffer[8] = {};
  pipe.SetMemoryOutput(buffer, sizeof buffer);
  const uint8_t a[5] = {1, 2, 3, 4, 5};
  const uint8_t b[6] = {6, 7, 8, 9, 10, 11};
  pipe.WriteUnpacked(a, sizeof a);
  pipe.WriteUnpacked(b, sizeof b);  // larger than the 3 bytes left: dropped
  // 8 − 5 = 3 bytes remain, so the 6-byte write does not fit and none of it is copied.
  // unpackedWritten still counts 5 + 6 = 11, and the CRC covers all 11 bytes.
  EXPECT_EQ(pipe.memorySpace, 3u);
  EXPECT_EQ(buffer[4], 5);
  EXPECT_EQ(buffer[5], 0);
  EXPECT_EQ(pipe.unpackedWritten, 11);
  uint32_t crc = UpdateCrc32(UpdateCrc32(0xFFFFFFFFu, a, 5), b, 6);
  EXPECT_EQ(pipe.unpackedCrc, crc);
}

TEST_F(DataPipeTest, NoWriteAndNoCrcModes) {
  const uint8_t data[3] = {'a', 'b', 'c'};
  pipe.noWrite = true;  // no output end at all: nothing may be written
  pipe.WriteUnpacked(data, 3);
  EXPECT_EQ(pipe.unpackedWritten, 3);
  // unpackedCrc is kept uninverted from its 0xFFFFFFFF start, so its complement equals the
  // finished CRC of the same bytes.
  EXPECT_EQ(~pipe.unpackedCrc, Crc32Of(data, 3));
  pipe.noUnpackedCrc = true;
  uint32_t before = pipe.unpackedCrc;
  pipe.WriteUnpacked(data, 3);
  EXPECT_EQ(pipe.unpackedCrc, before);
  EXPECT_EQ(pipe.unpackedWritten, 6);
}

TEST_F(DataPipeTest, ReadWithoutArchiveFailsAndZeroCountReadsNothing) {
  uint8_t buffer[16];
  pipe.packedLeft = 10;
  // With no archive open, the read fails with -1 even though packedLeft is not zero. A zero count
  // reads nothing and returns 0.
  EXPECT_EQ(pipe.ReadPacked(buffer, 16), -1);
  EXPECT_EQ(pipe.ReadPacked(buffer, 0), 0);
}

TEST_F(DataPipeTest, ResetRestoresStartValues) {
  pipe.packedLeft = 5;
  pipe.noWrite = true;
  pipe.unpackedCrc = 1;
  pipe.reportsProgress = false;
  pipe.ResetPipe();
  EXPECT_EQ(pipe.packedLeft, 0);
  EXPECT_FALSE(pipe.noWrite);
  EXPECT_EQ(pipe.unpackedCrc, 0xFFFFFFFFu);
  EXPECT_EQ(pipe.partCrc, 0xFFFFFFFFu);
  EXPECT_TRUE(pipe.reportsProgress);
}

}  // namespace
}  // namespace zeq::test
