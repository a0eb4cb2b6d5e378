// SPDX-License-Identifier: GPL-3.0-or-later
// The Tracking readouts at a cursor frequency: location among the frequency
// points, interpolation, largest and smallest value, and "NA".
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "TestSupport.h"
#include "cursor/Cursor.h"
#include "NetworkFixtures.h"

namespace {

using Kind = CCursorReadouts::Kind;
// Not-a-number is used both as a cursor frequency that lies at no point and as a sample value that
// makes a graph's readout absent.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// An expected readout that is absent, shown as "NA"; EXPECT_EQ on std::optional matches it only
// against another empty optional.
constexpr std::optional<double> kNA = std::nullopt;

// Fills only the frequency list and the traces; every other member of the network keeps its
// default.
CTouchstone Network(CFrequencyList frequencies, std::vector<CTrace> traces) {
  CTouchstone network;
  network.Frequencies = std::move(frequencies);
  network.Traces = std::move(traces);
  return network;
}

// One row of a table: Marks has one flag per trace, nonzero meaning the trace is shown; F is the
// cursor frequency; the four optionals are the expected largest and smallest readouts on graph A
// and graph B.
struct ReadoutCase {
  const char* Name;
  CTouchstone Net;
  std::vector<uint8_t> Marks;
  double F;
  Kind State;
  std::optional<double> Amax, Amin, Bmax, Bmin;
};

void ExpectReadouts(const ReadoutCase& c) {
  SCOPED_TRACE(c.Name);
  const CCursorReadouts r = ComputeReadouts(c.Net, c.Marks, c.F);
  // NaN never compares equal to itself, so a NaN cursor frequency is checked with isnan instead of
  // EXPECT_EQ.
  if (std::isnan(c.F)) {
    EXPECT_TRUE(std::isnan(r.Frequency));
  } else {
    EXPECT_EQ(c.F, r.Frequency);
  }
  EXPECT_EQ(c.State, r.State);
  // Engaged values are compared exactly, so every interpolated readout must come out right to the
  // last bit.
  EXPECT_EQ(c.Amax, r.Amax);
  EXPECT_EQ(c.Amin, r.Amin);
  EXPECT_EQ(c.Bmax, r.Bmax);
  EXPECT_EQ(c.Bmin, r.Bmin);
}

TEST(ComputeReadouts, LocatesAndInterpolates) {
  // Only the first of the four traces is marked.
  const std::vector<uint8_t> s11 = {1, 0, 0, 0};
  // Worked rows: at 1.5 between (1, 170) and (3, -170) the midpoint is (2, 0); with frequencies 1,
  // 2, 2, 3 the cursor at 2.5 is halfway from index 2 (6, 7) to index 3 (8, 9), giving 7 and 8.
  const ReadoutCase cases[] = {
      {"exact hit reads the point", CountingTwoPort(), s11, 2.0, Kind::kValues, 9, 9, 10, 10},
      {"first point is inside", CountingTwoPort(), s11, 1.0, Kind::kValues, 1, 1, 2, 2},
      {"last point is inside", CountingTwoPort(), s11, 3.0, Kind::kValues, 17, 17, 18, 18},
      {"halfway between points", CountingTwoPort(), s11, 1.5, Kind::kValues, 5, 5, 6, 6},
      {"a quarter into the second interval", CountingTwoPort(), s11, 2.25, Kind::kValues, 11, 11,
       12, 12},
      // Angles are interpolated as stored: 170 to -170 passes through 0.
      {"angle across +-180", Network({{1}, {2}}, {{{1, 170}, {3, -170}}}), {1}, 1.5, Kind::kValues,
       2, 2, 0, 0},
      // The first of two equal frequencies wins; beyond them the interval
      // starts at the second.
      {"duplicate frequency, exact", Network({{1}, {2}, {2}, {3}}, {{{0, 0}, {4, 5}, {6, 7}, {8, 9}}}),
       {1}, 2.0, Kind::kValues, 4, 4, 5, 5},
      {"duplicate frequency, after", Network({{1}, {2}, {2}, {3}}, {{{0, 0}, {4, 5}, {6, 7}, {8, 9}}}),
       {1}, 2.5, Kind::kValues, 7, 7, 8, 8},
      // The slope-and-intercept form gives this value to the last bit; the
      // form v0 + (v1 - v0)(f - f0)/(f1 - f0) would end in ...367.
      {"bit-exact interpolation", Network({{2.209}, {6.461}}, {{{-4.9, 0}, {-0.09, 0}}}), {1},
       5.457, Kind::kValues, -0x1.39cb3ad45545cp+0, -0x1.39cb3ad45545cp+0, 0, 0},
  };
  for (const ReadoutCase& c : cases) ExpectReadouts(c);
}

TEST(ComputeReadouts, LargestAndSmallestAcrossTraces) {
  // At f = 1: A reads 1, 5, 3 and B reads 10, 2, 6, so the maximum of A
  // comes from the second trace and the maximum of B from the first.
  const CTouchstone net = Network({{1}, {2}}, {{{1, 10}, {1, 10}},
                                               {{5, 2}, {5, 2}},
                                               {{3, 6}, {3, 6}},
                                               {{99, 99}, {99, 99}}});
  // At f = 2 with the last two traces marked, trace 2 reads 3 and 6 and trace 3 reads 99 on both
  // graphs, so both maxima are 99 and the minima are 3 and 6.
  const ReadoutCase cases[] = {
      {"three traces", net, {1, 1, 1, 0}, 1.0, Kind::kValues, 5, 1, 10, 2},
      {"one trace: max == min", net, {0, 0, 1, 0}, 1.5, Kind::kValues, 3, 3, 6, 6},
      {"later trace larger on both graphs", net, {0, 0, 1, 1}, 2.0, Kind::kValues, 99, 3, 99, 6},
  };
  for (const ReadoutCase& c : cases) ExpectReadouts(c);
}

TEST(ComputeReadouts, OutOfRangeAndNothingShown) {
  const std::vector<uint8_t> s11 = {1, 0, 0, 0};
  const CTouchstone onePoint = Network({{5}}, {{{0.25, -45}}});
  // The first two rows lie just outside the points at 1 and 3 that the rows above read as inside.
  // A single point is readable only exactly on it, and marks beyond the last trace count as
  // unmarked, so they give kNothing rather than kValues.
  const ReadoutCase cases[] = {
      {"below the first point", CountingTwoPort(), s11, 0.999, Kind::kOutOfRange, kNA, kNA, kNA,
       kNA},
      {"above the last point", CountingTwoPort(), s11, 3.001, Kind::kOutOfRange, kNA, kNA, kNA,
       kNA},
      {"one point, on it", onePoint, {1}, 5.0, Kind::kValues, 0.25, 0.25, -45, -45},
      {"one point, beside it", onePoint, {1}, 5.5, Kind::kOutOfRange, kNA, kNA, kNA, kNA},
      {"no frequency points", Network({}, std::vector<CTrace>(1)), {1}, 0.0, Kind::kOutOfRange, kNA, kNA, kNA, kNA},
      {"not-a-number frequency", CountingTwoPort(), s11, kNaN, Kind::kOutOfRange, kNA, kNA, kNA,
       kNA},
      {"nothing marked", CountingTwoPort(), {0, 0, 0, 0}, 2.0, Kind::kNothing, kNA, kNA, kNA, kNA},
      {"only marks past the end", CountingTwoPort(), {0, 0, 0, 0, 1, 1}, 2.0, Kind::kNothing, kNA,
       kNA, kNA, kNA},
  };
  for (const ReadoutCase& c : cases) ExpectReadouts(c);
}

// A trace shorter than the frequency list adds a readout only where it has every sample that
// readout needs: at 2.0 S21 adds its point 1, while at 3.0 and at 2.5 it lacks point 2 and only
// S11 reads.
TEST(ComputeReadouts, ShortTracesAreSkipped) {
  CTouchstone shortS21 = CountingTwoPort();
  shortS21.Traces[1].resize(2);  // S21 has points 0 and 1 only
  CTouchstone emptyS11 = CountingTwoPort();
  emptyS11.Traces[0].clear();
  const std::vector<uint8_t> s11AndS21 = {1, 1, 0, 0};
  // A marked trace with no samples keeps the state at kValues while all its readouts are NA, so
  // the state follows the marks and the range, not the samples.
  const ReadoutCase cases[] = {
      {"short trace has the point", shortS21, s11AndS21, 2.0, Kind::kValues, 11, 9, 12, 10},
      {"short trace lacks the point", shortS21, s11AndS21, 3.0, Kind::kValues, 17, 17, 18, 18},
      {"short trace lacks the interval end", shortS21, s11AndS21, 2.5, Kind::kValues, 13, 13, 14,
       14},
      {"marked trace without samples", emptyS11, {1, 0, 0, 0}, 2.0, Kind::kValues, kNA, kNA, kNA,
       kNA},
      {"empty trace beside a full one", emptyS11, s11AndS21, 2.0, Kind::kValues, 11, 11, 12, 12},
  };
  for (const ReadoutCase& c : cases) ExpectReadouts(c);
}

TEST(ComputeReadouts, NonFiniteValueMakesThatGraphNA) {
  // Trace 0 has not-a-number in A at point 1 and infinity in B at point 2;
  // trace 1 is finite everywhere.
  const CTouchstone net =
      Network({{1}, {2}, {3}, {4}},
              {{{1, 1}, {kNaN, 2}, {3, kInf}, {4, 4}}, {{10, 20}, {11, 21}, {12, 22}, {13, 23}}});
  const std::vector<uint8_t> both = {1, 1};
  // One non-finite sample in a marked trace makes that whole graph NA, even where the other trace
  // is finite: at 2.0 graph A is NA though trace 1 reads 11. At 1.5 graph B gives the midpoints
  // 1.5 and 20.5; at 3.5 graph A gives 3.5 and 12.5 while B meets the infinity at point 2.
  const ReadoutCase cases[] = {
      {"exact hit on NaN", net, both, 2.0, Kind::kValues, kNA, kNA, 21, 2},
      {"interval starting at NaN", net, both, 2.5, Kind::kValues, kNA, kNA, kNA, kNA},
      {"interval ending at NaN", net, both, 1.5, Kind::kValues, kNA, kNA, 20.5, 1.5},
      {"interval clear of both", net, both, 3.5, Kind::kValues, 12.5, 3.5, kNA, kNA},
      {"exact hit clear of both", net, both, 4.0, Kind::kValues, 13, 4, 23, 4},
      {"finite trace alone", net, {0, 1}, 2.5, Kind::kValues, 11.5, 11.5, 21.5, 21.5},
  };
  for (const ReadoutCase& c : cases) ExpectReadouts(c);
}

}  // namespace
