// SPDX-License-Identifier: GPL-3.0-or-later
// Frequency records and traces: layouts of 1 to 4 ports, line ends, the
// noise block of a 2-port file, ragged records.
#include <gtest/gtest.h>

#include "RecordingSink.h"
#include "TestSupport.h"

namespace {

// In the counting fixtures pair k of record r holds (100r + 2k + 1, 100r + 2k + 2).
void ExpectCounting(const CTouchstone& network, std::size_t traces, std::size_t records) {
  ASSERT_EQ(traces, network.Traces.size());
  ASSERT_EQ(records, network.Frequencies.size());
  for (std::size_t r = 0; r < records; ++r) {
    EXPECT_EQ(static_cast<double>(r + 1), network.Frequencies[r].Frequency);
    for (std::size_t k = 0; k < traces; ++k) {
      ASSERT_EQ(records, network.Traces[k].size()) << "trace " << k;
      EXPECT_EQ(static_cast<double>(100 * r + 2 * k + 1), network.Traces[k][r].ValueA) << k << "," << r;
      EXPECT_EQ(static_cast<double>(100 * r + 2 * k + 2), network.Traces[k][r].ValueB) << k << "," << r;
    }
  }
}

TEST(ReaderRecordTest, TwoPortRecordOnOneLineGivesTracesInPairOrder) {
  const CLoaded loaded = LoadFixture("counting.s2p");
  ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status) << loaded.Result.Message;
  ExpectCounting(loaded.Network, 4, 3);  // traces 11, 21, 12, 22
  EXPECT_EQ(2, loaded.Network.PortCount());
  EXPECT_EQ(5, loaded.State.LineCount);
  EXPECT_EQ(2, loaded.State.OptionLineNumber);
  EXPECT_EQ(3, loaded.State.FrequencyCount);
  EXPECT_EQ(50, loaded.Network.Reference);
}

TEST(ReaderRecordTest, LayoutsOfOneToFourPorts) {
  const struct {
    const char* Fixture;
    std::size_t Traces;
    std::size_t Records;
    int Ports;
    int32_t Unit;
    int32_t Kind;
  } cases[] = {
      {"counting.s1p", 1, 3, 1, kUnitMHz, kKindS},
      {"counting-split.s2p", 4, 3, 2, kUnitGHz, kKindS},  // 5 + 4 tokens per record
      {"counting.s3p", 9, 2, 3, kUnitHz, kKindZ},         // 7 + 6 + 6
      {"counting.s4p", 16, 2, 4, kUnitKHz, kKindY},       // 9 + 8 + 8 + 8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    const CLoaded loaded = LoadFixture(c.Fixture);
    ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status) << loaded.Result.Message;
    ExpectCounting(loaded.Network, c.Traces, c.Records);
    EXPECT_EQ(c.Ports, loaded.Network.PortCount());
    EXPECT_EQ(c.Unit, loaded.Network.FrequencyUnit);
    EXPECT_EQ(c.Kind, loaded.Network.ParameterKind);
  }
}

TEST(ReaderRecordTest, SplitRecordsLineEndsAndMissingFinalLineFeedGiveTheSameNetwork) {
  const CLoaded reference = LoadFixture("counting.s2p");
  const struct {
    const char* Fixture;
    int32_t LineCount;
  } cases[] = {
      {"counting-split.s2p", 8},
      {"counting-crlf.s2p", 5},
      {"counting-no-final-lf.s2p", 5},  // the last line is read and counted
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    const CLoaded loaded = LoadFixture(c.Fixture);
    ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status) << loaded.Result.Message;
    EXPECT_EQ(FrequencyList(reference.Network), FrequencyList(loaded.Network));
    EXPECT_EQ(SampleList(reference.Network), SampleList(loaded.Network));
    EXPECT_EQ(reference.Sink.Events, loaded.Sink.Events);
    EXPECT_EQ(c.LineCount, loaded.State.LineCount);
  }
}

TEST(ReaderRecordTest, LineCountCountsEveryLine) {
  const struct {
    const char* Bytes;
    int32_t LineCount;
  } cases[] = {
      {"", 0},
      {"\n", 1},
      {"\r\n", 1},
      {"\n\n\n", 3},
      {"! only a comment", 1},
      {"1 2 3", 1},
      {"1 2 3\n", 1},
      {"1 2 3\n\n", 2},
      {"! a\n# GHz\n\n1 2 3\r\n2 3 4", 5},
  };
  for (const auto& c : cases) {
    const CLoaded loaded = LoadText(c.Bytes);
    EXPECT_EQ(ReadStatus::kComplete, loaded.Result.Status) << c.Bytes;
    EXPECT_EQ(c.LineCount, loaded.State.LineCount) << c.Bytes;
  }
}

TEST(ReaderRecordTest, NoiseBlockOfTwoPortFileIsSkipped) {
  const CLoaded loaded = LoadFixture("counting-noise.s2p");
  ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status) << loaded.Result.Message;
  ExpectCounting(loaded.Network, 4, 3);
  EXPECT_EQ(9, loaded.State.LineCount);  // the skipped lines are counted
  EXPECT_TRUE(loaded.State.InNoiseBlock);
}

TEST(ReaderRecordTest, NoiseBlockNeedsFourTracesFiveTokensAndNoHigherFrequency) {
  const std::string twoPort = "1 1 2 3 4 5 6 7 8\n2 1 2 3 4 5 6 7 8\n";
  const struct {
    std::string Bytes;
    std::vector<double> Frequencies;
    std::vector<std::size_t> TraceLengths;
  } cases[] = {
      // Equal frequency starts the block; everything after it is skipped too,
      // also a line that would be a regular record.
      {twoPort + "2 0.5 0.6 20 0.3\n3 1 2 3 4 5 6 7 8\n", {1, 2}, {2, 2, 2, 2}},
      // A higher frequency: a short record whose two pairs go to traces 0, 1.
      {twoPort + "3 0.5 0.6 20 0.3\n", {1, 2, 3}, {3, 3, 2, 2}},
      // A noise-like line of 7 tokens is a short record as well.
      {twoPort + "1 0.5 0.6 20 0.3 1 1\n", {1, 2, 1}, {3, 3, 3, 2}},
      // Comments and '#' lines in the block change nothing.
      {"# GHz\n" + twoPort + "! noise\n1 0.5 0.6 20 0.3\n# junk\n\n2 bad tokens are not read\n", {1, 2},
       {2, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    const CLoaded loaded = LoadText(c.Bytes);
    ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status) << loaded.Result.Message;
    EXPECT_EQ(c.Frequencies, FrequencyList(loaded.Network));
    EXPECT_EQ(c.TraceLengths, TraceLengths(loaded.Network));
  }
}

TEST(ReaderRecordTest, NoNoiseBlockInOtherNetworks) {
  // A 1-port network: the 5-token line is a record with one pair too many.
  const CLoaded onePort = LoadText("1 1 2\n2 1 2\n1 0.5 0.6 20 0.3\n");
  EXPECT_EQ(ReadStatus::kDataError, onePort.Result.Status);
  EXPECT_EQ("List index out of bounds (1)", onePort.Result.Message);
}

TEST(ReaderRecordTest, ShortRecordsLeaveRaggedTraces) {
  const CLoaded loaded = LoadText("1 1 2 3 4\n2 5 6\n3\n4 7 8 9 10\n");
  ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), FrequencyList(loaded.Network));
  EXPECT_EQ((std::vector<std::size_t>{3, 2}), TraceLengths(loaded.Network));
  EXPECT_EQ((std::vector<double>{1, 2, 5, 6, 7, 8, 3, 4, 9, 10}), SampleList(loaded.Network));
}

TEST(ReaderRecordTest, TracesComeFromTheWholeFirstRecord) {
  // A frequency line alone, then continuation lines: 1 + 2 traces.
  const CLoaded loaded = LoadText("1\n1 2\n3 4 5 6\n2\n7 8 9 10 11 12\n");
  ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status);
  EXPECT_EQ(3u, loaded.Network.Traces.size());
  EXPECT_EQ((std::vector<double>{1, 2, 7, 8, 3, 4, 9, 10, 5, 6, 11, 12}), SampleList(loaded.Network));
  EXPECT_EQ(3, loaded.State.NextTrace);
}

TEST(ReaderRecordTest, LoadingTwiceGivesTheSameNetwork) {
  CTouchstone network;
  CReaderState state;
  CRecordingSink sink;
  const std::string bytes = ReadFixture("counting.s4p");
  ASSERT_EQ(ReadStatus::kComplete, LoadBytes(bytes, network, state, sink).Status);
  const std::vector<double> first = SampleList(network);
  ASSERT_EQ(ReadStatus::kComplete, LoadBytes(bytes, network, state, sink).Status);
  EXPECT_EQ(first, SampleList(network));
  EXPECT_EQ(16u, network.Traces.size());
}

// A generated file whose numbers have 12 to 16 digits like a simulator's:
// the network keeps at most 20 bytes per sample, frequency list included.
TEST(ReaderRecordTest, TwoPortNetworkKeepsAtMostTwentyBytesPerSample) {
  std::string bytes = "# GHz S MA R 50\n";
  const char* values[] = {"0.123456789012", "-123.4567890123", "0.98765432109876", "45.678901234567"};
  for (int r = 0; r < 5000; ++r) {
    bytes += std::to_string(1 + r * 0.001);
    for (int v = 0; v < 8; ++v) bytes += std::string(" ") + values[(r + v) % 4];
    bytes += "\n";
  }
  CLoaded loaded = LoadText(bytes);
  ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status);
  const double samples = 4 * 5000.0;
  EXPECT_LE(static_cast<double>(loaded.Network.BytesKept()) / samples, 20.0);
}

}  // namespace
