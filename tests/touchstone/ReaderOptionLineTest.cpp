// SPDX-License-Identifier: GPL-3.0-or-later
// The option line: keywords in any case, "R value", the two messages and the
// order in which the reader reports the keywords.
#include <gtest/gtest.h>

#include "RecordingSink.h"

namespace {

struct COptionCase {
  const char* Line;
  ReadStatus Status;
  std::vector<std::string> Events;
  int32_t Unit;
  int32_t Kind;
  double Reference;
};

// Every case starts from a network in MHz, Y, reference 1, so that a setting
// the line does not name shows as unchanged.
TEST(ReaderOptionLineTest, KeywordsReferenceAndMessages) {
  const ReadStatus ok = ReadStatus::kComplete;
  const ReadStatus refError = ReadStatus::kReferenceError;
  const ReadStatus unknown = ReadStatus::kUnknownOption;
  const COptionCase cases[] = {
      {"# GHz S MA R 50", ok, {"GHz", "S", "MA", "R 50"}, kUnitGHz, kKindS, 50},
      {"# ghz s ma R 50", ok, {"GHz", "S", "MA", "R 50"}, kUnitGHz, kKindS, 50},
      {"# gHz Z rI R 75", ok, {"GHz", "Z", "RI", "R 75"}, kUnitGHz, kKindZ, 75},
      {"#\tkhz\th\tdb", ok, {"KHz", "H", "DB"}, kUnitKHz, kKindH, 1},
      {"# Hz G", ok, {"Hz", "G"}, kUnitHz, kKindG, 1},
      {"# S", ok, {"S"}, kUnitMHz, kKindS, 1},
      {"#", ok, {}, kUnitMHz, kKindY, 1},
      {"# KHz GHz Z S", ok, {"KHz", "GHz", "Z", "S"}, kUnitGHz, kKindS, 1},  // the later one wins
      {"# R 50 R 75", ok, {"R 50", "R 75"}, kUnitMHz, kKindY, 75},
      {"# R -25", ok, {"R -25"}, kUnitMHz, kKindY, -25},
      {"# R 50ohm", ok, {"R 50"}, kUnitMHz, kKindY, 50},  // leading number only
      {"# GHz S MA R 50 ! a comment", ok, {"GHz", "S", "MA", "R 50"}, kUnitGHz, kKindS, 50},
      {"#GHz S MA R 50", ok, {"S", "MA", "R 50"}, kUnitMHz, kKindS, 50},  // "#GHz" is dropped whole
      {"# GHz S MA r 50", unknown, {"GHz", "S", "MA", "?"}, kUnitGHz, kKindS, 1},
      {"# GHz FOO S", unknown, {"GHz", "?"}, kUnitGHz, kKindY, 1},
      {"# GHz S MA R 0", refError, {"GHz", "S", "MA"}, kUnitGHz, kKindS, 1},
      {"# GHz S MA R 0.0e5", refError, {"GHz", "S", "MA"}, kUnitGHz, kKindS, 1},
      {"# GHz S MA R", refError, {"GHz", "S", "MA"}, kUnitGHz, kKindS, 1},  // R last
      {"# R ohm", refError, {}, kUnitMHz, kKindY, 1},
      {"# R inf", refError, {}, kUnitMHz, kKindY, 1},
      {"# R GHz", refError, {}, kUnitMHz, kKindY, 1},  // the token after R is its value
  };
  for (const COptionCase& c : cases) {
    SCOPED_TRACE(c.Line);
    CTouchstone network;
    network.FrequencyUnit = kUnitMHz;
    network.ParameterKind = kKindY;
    network.Reference = 1;
    CReaderState state;
    CRecordingSink sink;
    const CReadResult result = LoadBytes(std::string(c.Line) + "\n1 2 3\n", network, state, sink);

    EXPECT_EQ(c.Status, result.Status);
    EXPECT_EQ(c.Events, sink.Events);
    EXPECT_EQ(c.Unit, network.FrequencyUnit);
    EXPECT_EQ(c.Kind, network.ParameterKind);
    EXPECT_EQ(c.Reference, network.Reference);
    EXPECT_EQ(1, state.OptionLineNumber);
    // A message ends the load at the option line; otherwise the data line is read.
    EXPECT_EQ(c.Status == ok ? 2 : 1, state.LineCount);
    EXPECT_EQ(c.Status == ok ? 1u : 0u, network.Frequencies.size());
  }
}

TEST(ReaderOptionLineTest, MessagesCarryTheFixedTexts) {
  CTouchstone network;
  CReaderState state;
  CRecordingSink sink;
  EXPECT_EQ("Reference Error.", LoadBytes("# R 0\n", network, state, sink).Message);
  EXPECT_EQ("Unknown option line parameter(s).", LoadBytes("# X\n", network, state, sink).Message);
}

TEST(ReaderOptionLineTest, OnlyTheFirstHashLineIsTheOptionLine) {
  CTouchstone network;
  CReaderState state;
  CRecordingSink sink;
  const std::string bytes =
      "! header\n"
      "\n"
      "# MHz Y RI R 75\n"
      "1 2 3\n"
      "# GHz S MA R 0 and anything else\n"
      "2 4 5\n";
  const CReadResult result = LoadBytes(bytes, network, state, sink);

  EXPECT_EQ(ReadStatus::kComplete, result.Status);
  EXPECT_EQ(3, state.OptionLineNumber);
  EXPECT_EQ(6, state.LineCount);
  EXPECT_EQ((std::vector<std::string>{"MHz", "Y", "RI", "R 75"}), sink.Events);
  EXPECT_EQ(kUnitMHz, network.FrequencyUnit);
  EXPECT_EQ((std::vector<double>{1, 2}), FrequencyList(network));
}

TEST(ReaderOptionLineTest, HashAfterCommentCutIsNotAnOptionLineHashAfterBlanksIs) {
  CTouchstone network;
  CReaderState state;
  CRecordingSink sink;
  // "!# GHz" is empty after the cut; in " \t# MHz" the blanks before "#" are
  // ignored, so it is the option line.
  EXPECT_EQ(ReadStatus::kComplete, LoadBytes("!# GHz\n", network, state, sink).Status);
  EXPECT_EQ(0, state.OptionLineNumber);
  const CReadResult result = LoadBytes("! x\n \t# MHz\n", network, state, sink);
  EXPECT_EQ(ReadStatus::kComplete, result.Status) << result.Message;
  EXPECT_EQ(2, state.OptionLineNumber);
  EXPECT_EQ(std::vector<std::string>{"MHz"}, sink.Events);
}

TEST(ReaderOptionLineTest, KeywordLookupAndNetworkEffect) {
  const struct {
    const char* Token;
    bool Known;
    OptionKeyword Keyword;
  } cases[] = {
      {"GHZ", true, OptionKeyword::GHz}, {"mhz", true, OptionKeyword::MHz}, {"kHz", true, OptionKeyword::KHz},
      {"hz", true, OptionKeyword::Hz},   {"s", true, OptionKeyword::S},     {"Y", true, OptionKeyword::Y},
      {"z", true, OptionKeyword::Z},     {"h", true, OptionKeyword::H},     {"g", true, OptionKeyword::G},
      {"Ma", true, OptionKeyword::MA},   {"dB", true, OptionKeyword::DB},   {"ri", true, OptionKeyword::RI},
      {"R", false, {}},                  {"r", false, {}},                  {"", false, {}},
      {"GHz,", false, {}},               {"GHZZ", false, {}},               {"THz", false, {}},
  };
  for (const auto& c : cases) {
    OptionKeyword keyword = OptionKeyword::RI;
    EXPECT_EQ(c.Known, LookupOptionKeyword(c.Token, keyword)) << c.Token;
    if (c.Known) {
      EXPECT_EQ(c.Keyword, keyword) << c.Token;
    }
  }

  CTouchstone network;
  ApplyOptionKeywordToNetwork(network, OptionKeyword::KHz);
  ApplyOptionKeywordToNetwork(network, OptionKeyword::H);
  ApplyOptionKeywordToNetwork(network, OptionKeyword::DB);  // the format is the window's to set
  EXPECT_EQ(kUnitKHz, network.FrequencyUnit);
  EXPECT_EQ(kKindH, network.ParameterKind);
  EXPECT_EQ(kFormatMA, network.DataFormat);
}

}  // namespace
