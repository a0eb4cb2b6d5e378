// SPDX-License-Identifier: GPL-3.0-or-later
// Touchstone 2.0 files: the keywords, the record layouts (2-port orders,
// Lower and Upper matrices, records over several lines) and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingSink.h"
#include "TestSupport.h"

namespace {

// The comparison covers the trace count, the frequencies, every sample flattened by SampleList
// (trace by trace, ValueA then ValueB), the frequency unit, the parameter kind and the reference;
// no other field of the network is compared.
void ExpectSameNetwork(const CTouchstone& expected, const CTouchstone& actual) {
  EXPECT_EQ(expected.Traces.size(), actual.Traces.size());
  EXPECT_EQ(FrequencyList(expected), FrequencyList(actual));
  EXPECT_EQ(SampleList(expected), SampleList(actual));
  EXPECT_EQ(expected.FrequencyUnit, actual.FrequencyUnit);
  EXPECT_EQ(expected.ParameterKind, actual.ParameterKind);
  EXPECT_EQ(expected.Reference, actual.Reference);
}

// The 1.x file counting.s2p is the reference, and each 2.0 fixture must read to exactly its
// network.
TEST(ReaderV2Test, TwoPortFilesGiveTheNetworkOfThe1xFile) {
  const CLoaded reference = LoadText(ReadFixture("counting.s2p"));
  // 12_21 with records broken over lines; 21_12 with every skippable part.
  for (const char* fixture : {"counting-v2.s2p", "counting-v2.ts"}) {
    SCOPED_TRACE(fixture);
    const CLoaded loaded = LoadText(ReadFixture(fixture));
    ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status) << loaded.Result.Message;
    ExpectSameNetwork(reference.Network, loaded.Network);
    // The state counts the frequency records it reads, and both fixtures hold three.
    EXPECT_EQ(3, loaded.State.FrequencyCount);
  }
  const CLoaded ts = LoadText(ReadFixture("counting-v2.ts"));
  EXPECT_EQ(24, ts.State.LineCount);  // every line counts, also after [End]
  // Lines are numbered from 1, so the option line of counting-v2.ts is its seventh line.
  EXPECT_EQ(7, ts.State.OptionLineNumber);
  // The option line gives the first four events. The fifth is a second reference report, the kind
  // ReferenceOverLinesOverridesTheOptionLine shows a [Reference] keyword producing.
  EXPECT_EQ((std::vector<std::string>{"GHz", "S", "MA", "R 50", "R 50"}), ts.Sink.Events);
}

// A Lower or Upper file stores only half of the 3-port matrix. Once the reader mirrors the missing
// half, each must equal the full symmetric.s3p.
TEST(ReaderV2Test, LowerAndUpperMatricesAreFilledByTheirMirror) {
  const CLoaded full = LoadText(ReadFixture("symmetric.s3p"));
  ASSERT_EQ(ReadStatus::kComplete, full.Result.Status);
  for (const char* fixture : {"symmetric-lower.ts", "symmetric-upper.ts"}) {
    SCOPED_TRACE(fixture);
    const CLoaded loaded = LoadText(ReadFixture(fixture));
    ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status) << loaded.Result.Message;
    ExpectSameNetwork(full.Network, loaded.Network);
  }
  // Two ports keep the 1.x trace order 11 21 12 22; 21 is stored, 12 mirrors it.
  const CLoaded two = LoadText(
      "[Version] 2.0\n[Number of Ports] 2\n[Matrix Format] Lower\n[Network Data]\n1 11 -11 21 -21 22 -22\n");
  // A Lower 2-port record holds the frequency and three pairs: 11, 21 and 22. Unlike a Full 2-port
  // file, it completes without a [Two-Port Data Order] line and without an option line.
  ASSERT_EQ(ReadStatus::kComplete, two.Result.Status) << two.Result.Message;
  // The traces come out in the order 11 21 12 22. Trace 12 repeats the pair (21, -21) of trace 21,
  // which gives eight numbers from six read.
  EXPECT_EQ((std::vector<double>{11, -11, 21, -21, 21, -21, 22, -22}), SampleList(two.Network));
}

// The spelling of a keyword line may vary in case, inner spaces or tabs, leading blanks, a '+'
// sign on the count and a trailing comment. Each variant must still give the same 1-port network,
// whose samples (2, 3) and (4, 5) come from the records "1 2 3" and "2 4 5".
TEST(ReaderV2Test, KeywordLinesInAnyCaseSpacingOrWithAComment) {
  const char* lines[] = {
      "[Number of Ports] 1",   "[number of ports] 1",  "[NUMBER OF PORTS] +1",
      "[Number  of\tPorts]\t1", "  [Number of Ports] 1", "[Number of Ports] 1 ! one port",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const CLoaded loaded = LoadText("[Version] 2.0\n" + std::string(line) + "\n[Network Data]\n1 2 3\n2 4 5\n[End]\n");
    ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status) << loaded.Result.Message;
    EXPECT_EQ((std::vector<double>{2, 3, 4, 5}), SampleList(loaded.Network));
  }
  // The option line may come before [Version]; a later 2.x version reads too.
  EXPECT_EQ(ReadStatus::kComplete,
            LoadText("! x\n# MHz\n[Version] 2.1\n[Number of Ports] 1\n[Network Data]\n1 2 3\n").Result.Status);
}

// The three [Reference] values are spread over two lines, a blank line and a line with a comment.
// Because all three are 75, the network keeps that one reference in place of the option line's 50.
TEST(ReaderV2Test, ReferenceOverLinesOverridesTheOptionLine) {
  const CLoaded loaded = LoadText(
      "[Version] 2.0\n# GHz S MA R 50\n[Number of Ports] 3\n[Reference] 75\n 75\n\n75 ! third\n"
      "[Network Data]\n1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n");
  ASSERT_EQ(ReadStatus::kComplete, loaded.Result.Status) << loaded.Result.Message;
  EXPECT_EQ(75, loaded.Network.Reference);
  EXPECT_EQ((std::vector<std::string>{"GHz", "S", "MA", "R 50", "R 75"}), loaded.Sink.Events);
  // The one record holds the frequency and 18 numbers, that is 9 pairs for the 3 x 3 matrix, so
  // each of the 9 traces gets one sample.
  EXPECT_EQ(9u, loaded.Network.Traces.size());
}

TEST(ReaderV2Test, WhatTheNetworkCannotHoldIsRefusedNamingTheKeyword) {
  const std::string head = "[Version] 2.0\n# GHz S MA R 50\n";  // lines 1 and 2
  const struct {
    std::string Bytes;
    ReadStatus Status;
    std::string Message;
  } cases[] = {
      {head + "[Number of Ports] 2\n[Reference] 50 75\n", ReadStatus::kFormatError,
       "[Reference]: the ports have different reference impedances (50 and 75 ohms), but the network holds "
       "one reference for all ports."},
      {head + "[Number of Ports] 4\n[Mixed-Mode Order] D1,2 D3,4 C1,2 C3,4\n", ReadStatus::kFormatError,
       "[Mixed-Mode Order]: the file holds mixed-mode (differential and common-mode) data, which cannot be "
       "shown as single-ended ports."},
      {head + "[Number of Ports] 1\n[Frobnicate] 3\n", ReadStatus::kFormatError,
       "Unknown keyword [Frobnicate] at line 4."},
      {head + "[Number of Ports] 1\n[Reference 50\n", ReadStatus::kFormatError,
       "Unknown keyword [Reference 50 at line 4."},
      {head + "[Number of Ports] two\n", ReadStatus::kFormatError,
       "[Number of Ports] two: the number of ports must be a whole number from 1 to 46340."},
      {head + "[Number of Ports] 0\n", ReadStatus::kFormatError,
       "[Number of Ports] 0: the number of ports must be a whole number from 1 to 46340."},
      {head + "[Number of Ports] 2\n[Two-Port Data Order] 11_22\n", ReadStatus::kFormatError,
       "[Two-Port Data Order] 11_22: the order must be 12_21 or 21_12."},
      {head + "[Number of Ports] 2\n[Network Data]\n1 1 2 3 4 5 6 7 8\n", ReadStatus::kFormatError,
       "[Two-Port Data Order] is missing: a 2-port file must say whether 12 or 21 comes first."},
      {head + "[Matrix Format] Diagonal\n", ReadStatus::kFormatError,
       "[Matrix Format] Diagonal: the format must be Full, Lower or Upper."},
      {head + "[Number of Frequencies] many\n", ReadStatus::kFormatError,
       "[Number of Frequencies] many: not a whole number."},
      {head + "[Network Data]\n1 2 3\n", ReadStatus::kFormatError,
       "[Network Data] comes before [Number of Ports], so the layout of its records is unknown."},
      {head + "[Reference] 50\n", ReadStatus::kFormatError,
       "[Reference] comes before [Number of Ports], so the number of its values is unknown."},
      {head + "[Number of Ports] 2\n[Reference] 50\n[Network Data]\n", ReadStatus::kFormatError,
       "[Reference] holds 1 value for 2 ports."},
      {head + "[Number of Ports] 1\n[Reference] 50 50\n", ReadStatus::kFormatError,
       "[Reference] holds more values than there are ports (1)."},
      {head + "[Number of Ports] 1\n[Reference] fifty\n", ReadStatus::kFormatError,
       "[Reference] fifty: a reference impedance must be a number."},
      {head + "[Number of Ports] 1\n[Reference] 0\n", ReadStatus::kReferenceError, "Reference Error."},
      {head + "[Number of Ports] 1\n1 2 3\n", ReadStatus::kFormatError, "Line 4 holds data before [Network Data]."},
      {head + "[Number of Ports] 1\n[Number of Frequencies] 3\n[Network Data]\n1 2 3\n2 3 4\n[End]\n",
       ReadStatus::kFormatError, "[Number of Frequencies] is 3, but the file holds 2 frequency records."},
      {head + "[Number of Ports] 1\n[Number of Frequencies] 1\n[Network Data]\n1 2 3\n2 3 4\n",  // no [End]
       ReadStatus::kFormatError, "[Number of Frequencies] is 1, but the file holds 2 frequency records."},
      {head + "[Number of Ports] 2\n[Two-Port Data Order] 12_21\n[Network Data]\n1 1 2 3 4 5\n[End]\n",
       ReadStatus::kFormatError, "[Network Data]: the last frequency record holds 6 of its 9 numbers."},
      {head + "[Number of Ports] 1\n[Network Data]\n1 2 3\n[Number of Ports] 2\n", ReadStatus::kFormatError,
       "[Number of Ports] at line 6 cannot follow [Network Data]."},
      {head + "[Number of Ports] 1\n[Network Data]\n[Network Data]\n", ReadStatus::kFormatError,
       "[Network Data] at line 5 comes a second time."},
      {head + "[Number of Ports] 40000\n[Network Data]\n1 2 3\n", ReadStatus::kFormatError,
       "[Number of Ports] 40000: one record of 40000 ports needs more numbers than the file holds."},
      {head + "[Number of Ports] 1\n[Network Data]\n1 x 3\n", ReadStatus::kDataError,
       "'x' is not a valid floating point value"},
      {"[Version] 3.0\n", ReadStatus::kFormatError, "[Version] 3.0: only Touchstone 1.x and 2.0 files can be read."},
      {"[Version]\n", ReadStatus::kFormatError, "[Version]: only Touchstone 1.x and 2.0 files can be read."},
      {"# GHz\n1 2 3\n[Version] 2.0\n", ReadStatus::kFormatError,
       "[Version] at line 3: a keyword in a file that does not begin with [Version] 2.0."},
      {"[Number of Ports] 2\n", ReadStatus::kFormatError,
       "[Number of Ports] at line 1: a keyword in a file that does not begin with [Version] 2.0."},
  };
  // The cases are not cumulative, since each load starts from a fresh CLoaded.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    const CLoaded loaded = LoadText(c.Bytes);
    EXPECT_EQ(c.Status, loaded.Result.Status);
    EXPECT_EQ(c.Message, loaded.Result.Message);
  }
}

// A refusal before [Network Data] leaves no frequencies and no traces behind. It also stops the
// reading at the refused line.
TEST(ReaderV2Test, ARefusalBeforeTheDataLeavesTheNetworkEmpty) {
  const CLoaded loaded = LoadText(ReadFixture("window_v2_mixed.s4p"));
  EXPECT_EQ(ReadStatus::kFormatError, loaded.Result.Status);
  EXPECT_TRUE(loaded.Network.Traces.empty());
  EXPECT_TRUE(loaded.Network.Frequencies.empty());
  EXPECT_EQ(4, loaded.State.LineCount);  // nothing after the refused line is read
}

}  // namespace
