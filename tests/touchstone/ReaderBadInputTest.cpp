// SPDX-License-Identifier: GPL-3.0-or-later
// Input that is not a well-formed file: the load ends with the texts of the
// error report, keeps what it read before, and never crashes.
#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "RecordingSink.h"
#include "TestSupport.h"

namespace {

using namespace std::string_literals;

struct CBadCase {
  std::string Bytes;
  std::string Message;
  std::vector<double> Frequencies;  // what stays in the network
  std::vector<std::size_t> TraceLengths;
};

TEST(ReaderBadInputTest, DataErrorsKeepWhatWasReadBefore) {
  const CBadCase cases[] = {
      // A later record with more pairs than the first one.
      {"1 2 3 4 5\n2 2 3 4 5 6 7\n", "List index out of bounds (2)", {1, 2}, {2, 2}},
      {"1 2 3\n4 5\n2 1 1 1 1\n6 7\n", "List index out of bounds (2)", {1, 2}, {2, 2}},
      // A pair before any frequency line.
      {"! x\n1 2\n", "List index out of bounds (0)", {}, {}},
      // A bad frequency token stops before the record is added.
      {"1 2 3\nx 1 2\n", "'x' is not a valid floating point value", {1}, {1}},
      {"1 abc 3\n", "'abc' is not a valid floating point value", {1}, {0}},
      // Conversion comes before the trace lookup within one pair...
      {"1 2 3\n2 4 5 x y\n", "'x' is not a valid floating point value", {1, 2}, {2}},
      {"1 2 3\n2 4 5 6 z\n", "'z' is not a valid floating point value", {1, 2}, {2}},
      // ...but a missing trace stops before the tokens of later pairs.
      {"1 2 3\n2 4 5 6 7 x 9\n", "List index out of bounds (1)", {1, 2}, {2}},
      // Tokens are split at blanks and tabs only...
      {"1 2,5 3\n", "'2,5' is not a valid floating point value", {1}, {0}},
      // ...and a lone CR ends the line: "1 2" is a pair before any frequency.
      {"1 2\r3 4\n", "List index out of bounds (0)", {}, {}},
      {"1 2 3\n2 1.2.3 4\n", "'1.2.3' is not a valid floating point value", {1, 2}, {1}},
      {"1 -1.#IND00 0\n", "'-1.#IND00' is not a valid floating point value", {1}, {0}},
      {"1e999 1 2\n", "'1e999' is not a valid floating point value", {}, {}},
      {"1 2 3\n\0\0\0\n"s, "'\0\0\0' is not a valid floating point value"s, {1}, {1}},
  };
  for (const CBadCase& c : cases) {
    SCOPED_TRACE(c.Bytes);
    CTouchstone network;
    CReaderState state;
    CRecordingSink sink;
    const CReadResult result = LoadBytes(c.Bytes, network, state, sink);
    EXPECT_EQ(ReadStatus::kDataError, result.Status);
    EXPECT_EQ(c.Message, result.Message);
    EXPECT_EQ(c.Frequencies, FrequencyList(network));
    std::vector<std::size_t> lengths;
    for (const CTrace& trace : network.Traces) lengths.push_back(trace.size());
    EXPECT_EQ(c.TraceLengths, lengths);
  }
}

TEST(ReaderBadInputTest, NextTraceOfThePreviousLoadShowsInTheIndex) {
  CTouchstone network;
  CReaderState state;
  CRecordingSink sink;
  ASSERT_EQ(ReadStatus::kComplete, LoadBytes(ReadFixture("counting.s2p"), network, state, sink).Status);
  EXPECT_EQ(4, state.NextTrace);
  const CReadResult result = LoadBytes("5 6 7 8\n", network, state, sink);
  EXPECT_EQ("List index out of bounds (4)", result.Message);  // the line's first pair goes to trace 4
  EXPECT_TRUE(network.Traces.empty());
}

TEST(ReaderBadInputTest, InputsWithoutRecordsCompleteEmpty) {
  const std::string cases[] = {
      "",
      "\n\n",
      "! only\n! comments\n",
      "# GHz S MA R 50\n",
      "# GHz S MA R 50",
      "\t \t\n   \r\n",
      "!\0\0\0 NUL bytes in a comment\n"s,
  };
  for (const std::string& bytes : cases) {
    CTouchstone network;
    CReaderState state;
    CRecordingSink sink;
    const CReadResult result = LoadBytes(bytes, network, state, sink);
    EXPECT_EQ(ReadStatus::kComplete, result.Status) << bytes;
    EXPECT_TRUE(network.Frequencies.empty()) << bytes;
    EXPECT_TRUE(network.Traces.empty()) << bytes;
  }
}

TEST(ReaderBadInputTest, LongLinesAndTokensAreReadWhole) {
  // One line of 100,001 tokens: a frequency and 50,000 pairs.
  std::string line = "1";
  for (int i = 0; i < 50000; ++i) line += " 0.5 -90";
  // A 2,001-character token: 0.000...0001e1999 is 1.
  const std::string longToken = "0." + std::string(1998, '0') + "1e1999";
  const std::string bytes = line + "\n2 " + longToken + " 3\n";

  CTouchstone network;
  CReaderState state;
  CRecordingSink sink;
  const CReadResult result = LoadBytes(bytes, network, state, sink);
  ASSERT_EQ(ReadStatus::kComplete, result.Status) << result.Message;
  EXPECT_EQ(50000u, network.Traces.size());
  EXPECT_EQ(2u, network.Frequencies.size());
  EXPECT_EQ(0.5, network.Traces[49999][0].ValueA);
  EXPECT_EQ(-90, network.Traces[49999][0].ValueB);
  EXPECT_EQ(1.0, network.Traces[0][1].ValueA);
  EXPECT_EQ(3.0, network.Traces[0][1].ValueB);
}

// Lines as the reader counts them: LF, CR LF and a lone CR each end one; a
// last line without an end counts too.
int32_t CountLines(const std::string& bytes) {
  int32_t lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) ++lines;
  }
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') ++lines;
  return lines;
}

// A complete, rectangular network as a 1.x file of one line per record,
// every number in its shortest exact form.
std::string WriteBack(const CTouchstone& network) {
  std::string text;
  char number[64];
  const auto append = [&](double value) {
    text.append(number, std::to_chars(number, number + sizeof number, value).ptr);
    text += ' ';
  };
  for (std::size_t r = 0; r < network.Frequencies.size(); ++r) {
    append(network.Frequencies[r].Frequency);
    for (const CTrace& trace : network.Traces) {
      append(trace[r].ValueA);
      append(trace[r].ValueB);
    }
    text += '\n';
  }
  return text;
}

TEST(ReaderBadInputTest, ArbitraryBytesKeepTheInvariantsOfALoad) {
  // Every byte value in several arrangements, and many short inputs made of
  // the characters files are made of.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::vector<std::string> inputs = {all, all + all, "1 2 3\n" + all, std::string(all.rbegin(), all.rend()),
                                     "# GHz\n" + all, std::string(10000, '\0')};
  std::mt19937 random(2024);
  const std::string alphabet = "01234567890123456789      \t\n\n\n\r.-e!#";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 80);
  for (int i = 0; i < 6000; ++i) {
    std::string input(length(random), ' ');
    for (char& c : input) c = alphabet[pick(random)];
    inputs.push_back(input);
  }

  int complete = 0, writtenBack = 0;
  for (const std::string& bytes : inputs) {
    SCOPED_TRACE(bytes);
    CTouchstone network;
    CReaderState state;
    CRecordingSink sink;
    const CReadResult result = LoadBytes(bytes, network, state, sink);
    const std::size_t records = network.Frequencies.size();
    for (const CTrace& trace : network.Traces) ASSERT_LE(trace.size(), records);
    switch (result.Status) {
      case ReadStatus::kComplete: {
        ++complete;
        EXPECT_TRUE(result.Message.empty());
        EXPECT_EQ(CountLines(bytes), state.LineCount);  // every line read
        ASSERT_EQ(static_cast<std::size_t>(state.FrequencyCount), records);
        bool rectangular = records > 0;
        for (const CTrace& trace : network.Traces) rectangular = rectangular && trace.size() == records;
        if (!rectangular || network.Traces.empty()) break;
        // Written back one record per line, the network reads the same again.
        ++writtenBack;
        CTouchstone again;
        CReaderState againState;
        ASSERT_EQ(ReadStatus::kComplete, LoadBytes(WriteBack(network), again, againState, sink).Status);
        EXPECT_EQ(network.Traces.size(), again.Traces.size());
        EXPECT_EQ(FrequencyList(network), FrequencyList(again));
        EXPECT_EQ(SampleList(network), SampleList(again));
        EXPECT_EQ(static_cast<int32_t>(records), againState.LineCount);
        break;
      }
      case ReadStatus::kDataError: {
        EXPECT_LE(state.LineCount, CountLines(bytes));
        EXPECT_LE(static_cast<std::size_t>(state.FrequencyCount), records);
        static const std::regex kForms("'[\\s\\S]*' is not a valid floating point value|List index out of bounds \\(\\d+\\)");
        EXPECT_TRUE(std::regex_match(result.Message, kForms)) << result.Message;
        break;
      }
      case ReadStatus::kReferenceError:
      case ReadStatus::kUnknownOption:
        EXPECT_EQ(state.LineCount, state.OptionLineNumber);  // the option line was the last one read
        break;
      default:
        EXPECT_FALSE(result.Message.empty());
        break;
    }
  }
  // The inputs reach the interesting cases, not only errors.
  EXPECT_GT(complete, 300);
  EXPECT_GT(writtenBack, 100);
}

TEST(ReaderBadInputTest, ReadFileBytesReportsWhyAFileCannotBeRead) {
  std::string bytes;
  std::string reason;
  EXPECT_TRUE(ReadFileBytes(FixturePath("counting.s2p"), bytes, reason));
  EXPECT_EQ(ReadFixture("counting.s2p"), bytes);

  EXPECT_FALSE(ReadFileBytes(FixturePath("no-such-file.s2p"), bytes, reason));
  EXPECT_EQ("No such file or directory", reason);

  EXPECT_FALSE(ReadFileBytes(FixturePath(""), bytes, reason));
  EXPECT_EQ("Is a directory", reason);
}

}  // namespace
