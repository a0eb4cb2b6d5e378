// SPDX-License-Identifier: GPL-3.0-or-later
// Small deviations that real files carry, input that arrives in pieces, and
// the progress the reader reports (with Cancel).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingSink.h"
#include "TestSupport.h"

namespace {

// The same load with the input fed in pieces of `size` bytes.
CLoaded LoadInPieces(const std::string& bytes, std::size_t size) {
  CLoaded loaded;
  loaded.State.BeginLoad();
  // The reader is told the full input size up front, even though it then sees the bytes only piece
  // by piece.
  CTouchstoneReader reader(loaded.Network, loaded.State, loaded.Sink, bytes.size());
  for (std::size_t at = 0; at < bytes.size(); at += size) {
    // Feed returns false once the load should stop, for example after a sink cancel, so no further
    // pieces are fed. Finish is still called so that the result carries that status. With 20 bytes
    // in pieces of 7, the pieces start at 0, 7 and 14, and substr trims the last one to 6 bytes.
    if (!reader.Feed(std::string_view(bytes).substr(at, size))) break;
  }
  loaded.Result = reader.Finish();
  return loaded;
}

// Frequencies and samples are compared as flat lists, plus the trace count, rather than bit for
// bit. Sink events, line count and option line number must match exactly.
void ExpectSameLoad(const CLoaded& expected, const CLoaded& actual) {
  EXPECT_EQ(expected.Result.Status, actual.Result.Status);
  EXPECT_EQ(expected.Result.Message, actual.Result.Message);
  EXPECT_EQ(FrequencyList(expected.Network), FrequencyList(actual.Network));
  EXPECT_EQ(SampleList(expected.Network), SampleList(actual.Network));
  EXPECT_EQ(expected.Network.Traces.size(), actual.Network.Traces.size());
  EXPECT_EQ(expected.Sink.Events, actual.Sink.Events);
  EXPECT_EQ(expected.State.LineCount, actual.State.LineCount);
  EXPECT_EQ(expected.State.OptionLineNumber, actual.State.OptionLineNumber);
}

TEST(ReaderToleranceTest, DeviationsOfRealFilesReadLikeTheCleanFile) {
  const CLoaded reference = LoadText(ReadFixture("counting.s2p"));
  ASSERT_EQ(ReadStatus::kComplete, reference.Result.Status);
  // Each fixture differs from counting.s2p in only the one deviation named beside it.
  for (const char* fixture : {"counting-bom.s2p",               // UTF-8 byte-order mark
                              "counting-cr.s2p",                // CR-only line ends
                              "counting-last-cr.s2p",           // CR LF, the last line ends in CR alone
                              "counting-indented-option.s2p"})  // blanks and a tab before "#"
  {
    SCOPED_TRACE(fixture);
    ExpectSameLoad(reference, LoadText(ReadFixture(fixture)));
  }
}

TEST(ReaderToleranceTest, LineEndsOfEveryKindCountOneLineEach) {
  const struct {
    const char* Bytes;
    int32_t LineCount;
    std::size_t Records;
  } cases[] = {
      {"1 2 3\r2 3 4\r", 2, 2},
      {"1 2 3\r\n2 3 4\n3 4 5\r", 3, 3},
      {"1 2 3\r\r\n2 3 4", 3, 2},  // CR, then CR LF: an empty line between
      {"\r\r\r", 3, 0},
      {"\xEF\xBB\xBF", 0, 0},
      {"\xEF\xBB\xBF# MHz\r1 2 3", 2, 1},
  };
  // Every case must load completely; only the line count and the number of records vary.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    const CLoaded loaded = LoadText(c.Bytes);
    EXPECT_EQ(ReadStatus::kComplete, loaded.Result.Status) << loaded.Result.Message;
    EXPECT_EQ(c.LineCount, loaded.State.LineCount);
    EXPECT_EQ(c.Records, loaded.Network.Frequencies.size());
  }
  // A byte-order mark counts only at the very start.
  EXPECT_EQ("'\xEF\xBB\xBF" "2' is not a valid floating point value",
            LoadText("1 2 3\n\xEF\xBB\xBF" "2 3 4\n").Result.Message);
}

TEST(ReaderToleranceTest, InputInPiecesReadsLikeInputInOnePiece) {
  for (const char* fixture : {"counting.s4p", "counting-crlf.s2p", "counting-cr.s2p", "counting-bom.s2p",
                              "counting-last-cr.s2p", "counting-noise.s2p", "counting-v2.s2p", "counting-v2.ts",
                              "symmetric-lower.ts", "window_badtoken.s1p", "window_v2_short.ts"}) {
    const std::string bytes = ReadFixture(fixture);
    const CLoaded whole = LoadText(bytes);
    // Pieces of 1 and 2 bytes put a border inside every CR LF pair and inside the three-byte mark.
    for (std::size_t size : {1, 2, 3, 7, 64}) {
      SCOPED_TRACE(std::string(fixture) + " in pieces of " + std::to_string(size));
      ExpectSameLoad(whole, LoadInPieces(bytes, size));
    }
  }
}

// A 1-port file of `records` lines "r 0.5 -90", about 12 bytes each.
std::string ManyRecords(int records) {
  std::string bytes = "# GHz S MA R 50\n";
  for (int r = 1; r <= records; ++r) bytes += std::to_string(r) + " 0.5 -90\n";
  return bytes;
}

class CProgressSink final : public CRecordingSink {
 public:
  std::vector<uint64_t> Reports;
  std::size_t CancelAtReport = SIZE_MAX;  // 0-based; SIZE_MAX: never
  // Returns false, which cancels, at the report whose 0-based index equals CancelAtReport.
  // SIZE_MAX is never reached.
  bool OnProgress(uint64_t bytesRead) override {
    Reports.push_back(bytesRead);
    return Reports.size() - 1 != CancelAtReport;
  }
};

TEST(ReaderToleranceTest, ProgressComesAboutEveryMebibyteAtALineStart) {
  const std::string bytes = ManyRecords(400000);  // about 5.3 MB
  CTouchstone network;
  CReaderState state;
  CProgressSink sink;
  state.BeginLoad();
  ASSERT_EQ(ReadStatus::kComplete, ReadTouchstone(bytes, network, state, sink).Status);
  // There is one report per full kProgressStep of input. A trailing partial step gives none, so
  // the count is the integer quotient.
  ASSERT_EQ(bytes.size() / kProgressStep, sink.Reports.size());
  for (std::size_t i = 0; i < sink.Reports.size(); ++i) {
    // Report i lands at or just past the (i+1)-th step, within one short line of it.
    EXPECT_GE(sink.Reports[i], (i + 1) * kProgressStep);
    EXPECT_LT(sink.Reports[i], (i + 1) * kProgressStep + 32);
    // The byte before each report is a line feed, so reports fall on line starts.
    EXPECT_EQ('\n', bytes[sink.Reports[i] - 1]);
  }
}

TEST(ReaderToleranceTest, CancelEndsTheLoadAtThatLineKeepingTheRecordsBefore) {
  const std::string bytes = ManyRecords(400000);
  // The first pass feeds the whole input at once; the second feeds it in 64 KiB pieces, so borders
  // fall inside lines.
  for (std::size_t pieceSize : {bytes.size(), std::size_t{1} << 16}) {
    CTouchstone network;
    CReaderState state;
    CProgressSink sink;
    // Cancel at the second report, index 1.
    sink.CancelAtReport = 1;
    state.BeginLoad();
    CTouchstoneReader reader(network, state, sink, bytes.size());
    std::size_t at = 0;
    while (at < bytes.size() && reader.Feed(std::string_view(bytes).substr(at, pieceSize))) at += pieceSize;
    const CReadResult result = reader.Finish();
    ASSERT_EQ(ReadStatus::kCancelled, result.Status);
    ASSERT_EQ(2u, sink.Reports.size());
    // The line that starts at the second report is not read.
    const auto lineNumber = 1 + std::count(bytes.begin(), bytes.begin() + static_cast<long>(sink.Reports[1]), '\n');
    EXPECT_EQ("Loading cancelled at line " + std::to_string(lineNumber) + ".", result.Message);
    // Only the lines before the cancelled one are counted.
    EXPECT_EQ(lineNumber - 1, state.LineCount);
    EXPECT_EQ(static_cast<std::size_t>(lineNumber - 2), network.Frequencies.size());  // line 1 is the option line
    // Trace 0 is as long as the frequency list, so no half-read record is left.
    EXPECT_EQ(network.Frequencies.size(), network.Traces[0].size());
  }
}

}  // namespace
