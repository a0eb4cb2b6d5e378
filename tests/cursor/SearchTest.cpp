// SPDX-License-Identifier: GPL-3.0-or-later
// Level search over small networks, and the frequency <-> position mapping
// that the search, the cursor and the drawing share.
#include <cmath>
#include <limits>
#include <vector>

#include "TestSupport.h"
#include "cursor/Cursor.h"
#include "cursor/Search.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kFar = 1 << 30;

CGraphConf XAxis(double xmin, double xmax, bool xLog = false) {
  CGraphConf g;
  g.Xmin = xmin;
  g.Xmax = xmax;
  g.XLog = g.YLog = xLog;
  return g;
}

// A network from its frequencies and, per trace, the graph-A values; the
// graph-B values are the graph-A values of `angles` where given.
CTouchstone Network(std::vector<double> frequencies, std::vector<std::vector<double>> valuesA,
                    std::vector<std::vector<double>> valuesB = {}) {
  CTouchstone n;
  n.DataFormat = kFormatDB;
  for (double f : frequencies) n.Frequencies.push_back({f});
  for (std::size_t t = 0; t < valuesA.size(); ++t) {
    CTrace trace;
    for (std::size_t i = 0; i < valuesA[t].size(); ++i)
      trace.push_back({valuesA[t][i], t < valuesB.size() ? valuesB[t][i] : 0.0});
    n.Traces.push_back(trace);
  }
  return n;
}

struct SearchCase {
  const char* Name;
  CTouchstone Network;
  std::vector<uint8_t> Marks;
  CGraphConf Axis;
  int32_t Graph;
  double Target;
  int32_t Start;
  bool Found;
  int32_t Position;  // 500 when not found
};

// The dB trace falling from -1 at 1 GHz to -5 at 2 GHz (and back up to -1 at
// 4 GHz where a second point is given), on the axis 0 .. 10 GHz.
const std::vector<double> kF2 = {1, 2};
const std::vector<double> kF4 = {1, 2, 3, 4};

TEST(SearchLevel, Table) {
  const CGraphConf lin = XAxis(0, 10);
  const std::vector<uint8_t> one = {1};
  const SearchCase cases[] = {
      {"falling -1 to -5: 1.5 GHz", Network(kF2, {{-1, -5}}), one, lin, 0, -3, 0, true, 75},
      {"start just left of the hit", Network(kF2, {{-1, -5}}), one, lin, 0, -3, 74, true, 75},
      {"hit on the cursor's column is skipped", Network(kF2, {{-1, -5}}), one, lin, 0, -3, 75,
       false, 500},
      {"from 500 the search starts at 0", Network(kF2, {{-1, -5}}), one, lin, 0, -3, 500, true, 75},
      {"next crossing, rising", Network(kF4, {{-1, -5, -1, -1}}), one, lin, 0, -3, 75, true, 125},
      {"rising crossing from the left", Network(kF2, {{-5, -1}}), one, lin, 0, -3, 0, true, 75},
      {"-20 is not crossed", Network(kF2, {{-1, -5}}), one, lin, 0, -20, 0, false, 500},
      {"touching at a point: met in the interval ending there",
       Network({1, 2, 3}, {{-1, -3, -1}}), one, lin, 0, -3, 0, true, 100},
      {"flat at the target: its left point", Network({1, 2, 3}, {{-3, -3, -3}}), one, lin, 0, -3,
       0, true, 50},
      {"flat at the target, second press", Network({1, 2, 3}, {{-3, -3, -3}}), one, lin, 0, -3,
       50, true, 100},
      {"flat at another value", Network({1, 2, 3}, {{-2, -2, -2}}), one, lin, 0, -3, 0, false,
       500},
      // Trace 0 crosses -3 at 1.5 GHz (75), trace 1 at 1.0667 GHz (53): the
      // interval is the same, so grid order decides, not the nearer crossing.
      {"same interval: grid order wins", Network(kF2, {{-1, -5}, {-2.5, -10}}), {1, 1}, lin, 0,
       -3, 0, true, 75},
      {"same interval, other order", Network(kF2, {{-2.5, -10}, {-1, -5}}), {1, 1}, lin, 0, -3,
       0, true, 53},
      {"an earlier interval beats grid order",
       Network(kF4, {{-1, -1, -1, -5}, {-1, -5, -5, -5}}), {1, 1}, lin, 0, -3, 0, true, 75},
      {"unmarked traces are not searched", Network(kF2, {{-1, -5}, {-2.5, -10}}), {0, 1}, lin, 0,
       -3, 0, true, 53},
      {"single point: nothing", Network({1}, {{-3}}), one, lin, 0, -3, 0, false, 500},
      // Axis 1 .. 100 (250 positions a decade): -3 at 3.7 GHz, log10(3.7) * 250 = 142.04.
      {"log X axis", Network({1, 10, 100}, {{0, -10, -20}}), one, XAxis(1, 100, true), 0, -3, 0,
       true, 142},
      // Angles 179 -> -179 form one steep segment that crosses 0 in the middle.
      {"angle jump across 180, graph B", Network(kF2, {{-1, -5}}, {{179, -179}}), one, lin, 1, 0,
       0, true, 75},
      {"graph A for graph 0", Network(kF2, {{-1, -5}}, {{179, -179}}), one, lin, 0, 0, 0, false,
       500},
      {"NaN sample: its segments skipped", Network(kF4, {{-1, kNaN, -1, -5}}), one, lin, 0, -3, 0,
       true, 175},
      {"infinite sample: its segments skipped", Network(kF4, {{-1, -kInf, -1, -5}}), one, lin, 0,
       -3, 0, true, 175},
      {"NaN frequency: its segments skipped", Network({1, kNaN, 3, 4}, {{-1, -5, -1, -5}}), one,
       lin, 0, -3, 0, true, 175},
      {"short trace: the samples it has", Network(kF4, {{-1, -1, -1, -5}, {-1, -5}}), {1, 1}, lin,
       0, -3, 0, true, 75},
      {"short trace of one sample", Network(kF4, {{-1, -1, -1, -5}, {-5}}), {1, 1}, lin, 0, -3, 0,
       true, 175},
      {"marks past the traces", Network(kF2, {{-1, -1}}), {1, 1, 1, 1}, lin, 0, -3, 0, false, 500},
      {"hit beyond the axis end", Network(kF2, {{-1, -5}}), one, XAxis(0, 1), 0, -3, 0, true, 750},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const CLevelSearch r = SearchLevel(c.Network, c.Marks, c.Axis, c.Graph, c.Target, c.Start);
    EXPECT_EQ(c.Found, r.Found);
    EXPECT_EQ(c.Position, r.Position);
  }
}

TEST(SearchLevel, EmptyNetworkAndEmptyTraces) {
  CTouchstone empty;
  EXPECT_FALSE(SearchLevel(empty, {}, XAxis(0, 10), 0, -3, 0).Found);
  CTouchstone noSamples = Network({}, {{}, {}, {}, {}});
  const std::vector<uint8_t> all = {1, 1, 1, 1};
  EXPECT_FALSE(SearchLevel(noSamples, all, XAxis(0, 10), 0, -3, 0).Found);
}

TEST(SearchLevel, RepeatedPressesWalkTheCrossingsThenWrap) {
  // Crossings of -3 at 1.5, 2.5 and 3.5 GHz: positions 75, 125, 175.
  const CTouchstone n = Network(kF4, {{-1, -5, -1, -5}});
  const std::vector<uint8_t> marks = {1};
  const CGraphConf axis = XAxis(0, 10);
  std::vector<int32_t> walk;
  int32_t position = 0;
  for (int press = 0; press < 5; ++press) {
    position = SearchLevel(n, marks, axis, 0, -3, position).Position;
    walk.push_back(position);
  }
  EXPECT_EQ((std::vector<int32_t>{75, 125, 175, 500, 75}), walk);
}

struct PositionCase {
  const char* Name;
  CGraphConf Axis;
  double Frequency;
  int32_t Position;
};

TEST(FrequencyToPosition, Table) {
  const PositionCase cases[] = {
      {"linear", XAxis(0, 10), 1.5, 75},
      {"linear, left of the axis", XAxis(0, 10), -1, -50},
      {"linear, right of the axis: not clamped", XAxis(0, 10), 15, 750},
      {"linear, truncated toward zero", XAxis(0, 10), -0.01, 0},
      {"linear, far away saturates", XAxis(0, 10), 1e300, kFar},
      {"log", XAxis(1, 1000, true), std::pow(10.0, 1.5), 250},
      {"log, right end", XAxis(1, 1000, true), 1000, 500},
      {"log, beyond the end", XAxis(1, 1000, true), 1e4, 666},
      {"log, 0 has no position", XAxis(1, 1000, true), 0, -kFar},
      {"log, negative has no position", XAxis(1, 1000, true), -5, -kFar},
      {"negative log, left end", XAxis(-1000, -1, true), -1000, 0},
      {"negative log, a decade in", XAxis(-1000, -1, true), -100, 166},
      {"negative log, right end", XAxis(-1000, -1, true), -1, 500},
      {"collapsed, its value", XAxis(5, 5), 5, 250},
      {"collapsed, below", XAxis(5, 5), 4, -kFar},
      {"collapsed, above", XAxis(5, 5), 6, kFar},
      {"log from 0: no decades", XAxis(0, 10, true), 5, kFar},
      {"NaN", XAxis(0, 10), kNaN, -kFar},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Position, FrequencyToPosition(c.Axis, c.Frequency));
  }
}

// The cursor line, the readouts and the search must land on the same column
// as the drawing: on every axis kind, the column the drawing gives the
// cursor's frequency is the cursor's column (up to the last bit of a
// truncation), and so is the search's position; between two columns both
// give the left one exactly.
TEST(FrequencyToPosition, AgreesWithTheCursorAndTheDrawing) {
  const CGraphConf axes[] = {XAxis(0, 10), XAxis(0.01, 6), XAxis(1, 1000, true),
                             XAxis(0.01, 10, true), XAxis(-1000, -1, true), XAxis(-1e9, -1e6, true)};
  for (const CGraphConf& axis : axes) {
    for (int32_t p = 0; p <= 500; ++p) {
      SCOPED_TRACE(::testing::Message() << axis.Xmin << " .. " << axis.Xmax << ", p " << p);
      const double f = PositionToFrequency(axis, p);
      EXPECT_NEAR(p, FrequencyToPosition(axis, f), 1);
      EXPECT_NEAR(p, axis.XToPlot(f), 1);
    }
  }
  // Between two columns a frequency belongs to the left one: the position
  // is truncated, never rounded, exactly as the drawing truncates. 70 % of
  // the way from column p to p + 1 is still column p.
  for (const CGraphConf& axis : axes) {
    for (int32_t p = 0; p < 500; ++p) {
      SCOPED_TRACE(::testing::Message() << axis.Xmin << " .. " << axis.Xmax << ", 70 % after p " << p);
      const double f0 = PositionToFrequency(axis, p), f1 = PositionToFrequency(axis, p + 1);
      const double f = axis.XLog ? f0 * std::pow(f1 / f0, 0.7) : f0 + 0.7 * (f1 - f0);
      ASSERT_EQ(p, FrequencyToPosition(axis, f));
      ASSERT_EQ(p, axis.XToPlot(f));
    }
  }
  // The ends of a negative axis: -1000 at the left, -1 at the right.
  EXPECT_CLOSE(-1000.0, PositionToFrequency(XAxis(-1000, -1, true), 0));
  EXPECT_CLOSE(-1.0, PositionToFrequency(XAxis(-1000, -1, true), 500));
  EXPECT_CLOSE(-1000.0 / std::pow(10.0, 1.5), PositionToFrequency(XAxis(-1000, -1, true), 250));
}

}  // namespace

namespace {

// The search written as plainly as it is described: intervals outer, grid
// order inner, every segment tested in turn. The fast search must agree
// with it everywhere.
CLevelSearch PlainSearch(const CTouchstone& n, const std::vector<uint8_t>& marks,
                         const CGraphConf& a, int32_t graph, double target, int32_t position) {
  const int32_t s = position == 500 ? 0 : position;
  const double fs = PositionToFrequency(a, s);
  std::size_t i = 0;
  while (i < n.Frequencies.size() && n.Frequencies[i].Frequency < fs) ++i;
  if (i == 0) i = 1;
  for (std::size_t k = i; k < n.Frequencies.size(); ++k) {
    for (std::size_t t = 0; t < marks.size() && t < n.Traces.size(); ++t) {
      const CTrace& trace = n.Traces[t];
      if (!marks[t] || trace.size() <= k) continue;
      double yLow = graph == 0 ? trace[k - 1].ValueA : trace[k - 1].ValueB;
      double yHigh = graph == 0 ? trace[k].ValueA : trace[k].ValueB;
      double fLow = n.Frequencies[k - 1].Frequency, fHigh = n.Frequencies[k].Frequency;
      if (!std::isfinite(yLow) || !std::isfinite(yHigh) || !std::isfinite(fLow) ||
          !std::isfinite(fHigh))
        continue;
      if (yLow > yHigh) {
        std::swap(yLow, yHigh);
        std::swap(fLow, fHigh);
      }
      double x;
      if (yLow == yHigh) {
        if (yLow != target) continue;
        x = fLow;
      } else {
        if (!(yLow <= target && target <= yHigh)) continue;
        const double slope = (fHigh - fLow) / (yHigh - yLow);
        x = slope * target + (fHigh - slope * yHigh);
      }
      const int32_t p = FrequencyToPosition(a, x);
      if (p > s) return {true, p};
    }
  }
  return {false, 500};
}

// Long random traces, so that crossings fall on every side of the blocks the
// fast search screens: values mostly far from the target, with rare
// excursions to it, flats at it, NaNs and short traces.
TEST(SearchLevel, AgreesWithThePlainSearchOnRandomNetworks) {
  uint64_t seed = 42;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(seed >> 33);
  };
  for (int round = 0; round < 300; ++round) {
    const std::size_t points = 1 + next() % 1500;
    CTouchstone n;
    for (std::size_t i = 0; i < points; ++i) n.Frequencies.push_back({1.0 + 0.01 * i});
    n.Traces.resize(4);
    for (CTrace& trace : n.Traces) {
      const std::size_t length = next() % 8 == 0 ? next() % (points + 1) : points;
      for (std::size_t i = 0; i < length; ++i) {
        const uint32_t r = next() % 1000;
        double v = r < 996 ? -10.0 - (next() % 100) * 0.1 : (r < 998 ? -1.0 : -3.0);
        if (r == 999 && next() % 2) v = kNaN;
        trace.push_back({v, -v});
      }
    }
    std::vector<uint8_t> marks(4);
    for (uint8_t& m : marks) m = next() % 3 != 0;
    const bool log = next() % 2;
    const CGraphConf axis = XAxis(log ? 1.0 : 0.0, log ? 100.0 : 20.0, log);
    const int32_t graph = static_cast<int32_t>(next() % 2);
    const double target = graph == 0 ? -3.0 : 3.0;
    for (int32_t start : {0, 1, 100, 250, 499, 500, static_cast<int32_t>(next() % 501)}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", start " << start);
      const CLevelSearch fast = SearchLevel(n, marks, axis, graph, target, start);
      const CLevelSearch plain = PlainSearch(n, marks, axis, graph, target, start);
      ASSERT_EQ(plain.Found, fast.Found);
      ASSERT_EQ(plain.Position, fast.Position);
    }
  }
}

}  // namespace
