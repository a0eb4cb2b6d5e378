// SPDX-License-Identifier: GPL-3.0-or-later
// The shown traces as CSV: header names, grid order, number format, short
// traces and values that are not finite.
#include "netmath/TraceTable.h"

#include <limits>
#include <sstream>
#include <vector>

#include "NetworkFixtures.h"
#include "TestSupport.h"

namespace {

// Writes the table and returns its text. The write's success is checked with EXPECT, not ASSERT,
// so a failed write still returns whatever was written and the comparison can show it.
std::string Table(const CTouchstone& network, const std::vector<uint8_t>& marks) {
  std::ostringstream out;
  EXPECT_TRUE(WriteTraceTable(network, marks, out));
  return out.str();
}

// The fixture's values show the layout: each row is the frequency, then ValueA and ValueB of each
// shown trace. So row 1 holds S21's 3 and 4, then S12's 5 and 6.
TEST(TraceTable, ShownTracesInGridOrderWithTheTitlesOfTheFormat) {
  CTouchstone network = CountingTwoPort();
  network.DataFormat = kFormatDB;
  // S12 (trace 2) and S21 (trace 1) marked: grid order puts S21 first.
  EXPECT_EQ(Table(network, {0, 1, 1, 0}),
            "Frequency (GHz),S21 dB,S21 Angle,S12 dB,S12 Angle\n"
            "1,3,4,5,6\n"
            "2,11,12,13,14\n"
            "3,19,20,21,22\n");
}

// Only the first mark is set, so each header names one trace. It gives the unit in brackets, then
// the kind letter with 11, then the two column words of the format: Magnitude and Angle, Real and
// Imaginary, or dB and Angle.
TEST(TraceTable, HeaderFollowsUnitKindAndFormat) {
  CTouchstone network = CountingTwoPort();
  const struct {
    int32_t Unit, Kind, Format;
    const char* Header;
  } cases[] = {
      {kUnitGHz, kKindS, kFormatMA, "Frequency (GHz),S11 Magnitude,S11 Angle\n"},
      {kUnitKHz, kKindZ, kFormatRI, "Frequency (KHz),Z11 Real,Z11 Imaginary\n"},
      {kUnitHz, kKindY, kFormatDB, "Frequency (Hz),Y11 dB,Y11 Angle\n"},
      {kUnitMHz, kKindG, kFormatMA, "Frequency (MHz),G11 Magnitude,G11 Angle\n"},
  };
  for (const auto& c : cases) {
    network.FrequencyUnit = c.Unit;
    network.ParameterKind = c.Kind;
    network.DataFormat = c.Format;
    EXPECT_EQ(TraceTableHeader(network, std::vector<uint8_t>{1, 0, 0, 0}), c.Header);
  }
}

// Values carry at most 15 significant digits, so 1/3 becomes 0.333333333333333. -0 prints as 0,
// exponents as E300 or E-7, and values that are not finite as NaN, Inf and -Inf. Resizing to four
// traces adds empty traces to fill a 2-port grid.
TEST(TraceTable, FifteenDigitsShortTracesAndValuesThatAreNotFinite) {
  CTouchstone network;
  network.Frequencies = {{1e9}, {2.5e-7}, {3.0}};
  network.Traces = {CTrace{{1.0 / 3.0, -0.0}, {std::numeric_limits<double>::quiet_NaN(), 1e300}},
                    CTrace{}};
  network.Traces[0].push_back({std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()});
  network.Traces.resize(4);
  // Trace 1 (S21) has no sample at all: every field empty.
  EXPECT_EQ(Table(network, {1, 1, 0, 0}),
            "Frequency (GHz),S11 Magnitude,S11 Angle,S21 Magnitude,S21 Angle\n"
            "1000000000,0.333333333333333,0,,\n"
            "2.5E-7,NaN,1E300,,\n"
            "3,Inf,-Inf,,\n");
  network.Traces[0].pop_back();  // S11 one sample short
  const std::string table = Table(network, {1, 0, 0, 0});
  // rfind from size - 2 skips the final newline, so the substring is the last row: frequency 3
  // with both S11 fields empty.
  EXPECT_EQ(table.substr(table.rfind('\n', table.size() - 2) + 1), "3,,\n");
}

// With no marks the table has only the frequency column, one row per frequency.
TEST(TraceTable, NothingMarkedGivesTheFrequencyColumnOnly) {
  EXPECT_EQ(Table(CountingTwoPort(), {}), "Frequency (GHz)\n1\n2\n3\n");
}

}  // namespace
