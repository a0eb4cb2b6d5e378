// SPDX-License-Identifier: GPL-3.0-or-later
// The cursor's use of the axes: track bar position to frequency, and the
// rescaling of both graphs with the widening of a collapsed Y range.
#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "cursor/Cursor.h"

namespace {

CGraphConf XAxis(double xmin, double xmax, bool xLog) {
  CGraphConf g;
  g.Xmin = xmin;
  g.Xmax = xmax;
  g.XLog = xLog;
  return g;
}

struct PositionCase {
  const char* Name;
  double Xmin, Xmax;
  bool XLog;
  int32_t Position;
  double Frequency;
};

TEST(PositionToFrequency, LinearAndLogAxes) {
  const PositionCase cases[] = {
      {"linear, left edge", 0, 10, false, 0, 0},
      {"linear, middle", 0, 10, false, 250, 5},
      {"linear, right edge", 0, 10, false, 500, 10},
      {"linear, offset axis", 0.01, 6, false, 100, 1.208},
      {"log, left edge", 1, 1000, true, 0, 1},
      {"log, 1.5 decades", 1, 1000, true, 250, std::pow(10.0, 1.5)},
      {"log, right edge", 1, 1000, true, 500, 1000},
      {"log, below 1", 0.01, 10, true, 250, 0.01 * std::pow(10.0, 1.5)},
      // A typed range need not span whole decades: 1 .. 500 is 2.699 decades.
      {"log, partial decades", 1, 500, true, 500, 500},
      {"log, partial decades, middle", 1, 500, true, 250, std::sqrt(500.0)},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_CLOSE(c.Frequency, PositionToFrequency(XAxis(c.Xmin, c.Xmax, c.XLog), c.Position));
  }
}

TEST(PositionToFrequency, CollapsedAxisGivesXmin) {
  // A single frequency point gives Xmin == Xmax; a log axis starting at 0
  // has no finite decade span. Neither may divide by zero.
  const PositionCase cases[] = {
      {"linear, single point", 5, 5, false, 250, 5},
      {"log, single point", 5, 5, true, 250, 5},
      {"log, single point, right edge", 5, 5, true, 500, 5},
      {"log, axis from 0", 0, 10, true, 250, 0},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Frequency, PositionToFrequency(XAxis(c.Xmin, c.Xmax, c.XLog), c.Position));
  }
}

struct RescaleCase {
  const char* Name;
  double DataYmin, DataYmax;
  bool YLog;
  double Ymin, Ymax;
};

CGraphConf YData(double lo, double hi, bool yLog) {
  CGraphConf g;
  g.DataXmin = 1;
  g.DataXmax = 6;
  g.DataYmin = lo;
  g.DataYmax = hi;
  g.YLog = yLog;
  return g;
}

TEST(RescaleGraphConfs, WidensACollapsedYRangeOnEachGraph) {
  const RescaleCase cases[] = {
      {"constant 0", 0, 0, false, -1, 1},
      {"constant 0.5", 0.5, 0.5, false, 0.05, 5},
      // A negative constant keeps the top above the bottom.
      {"constant -2", -2, -2, false, -20, -0.2},
      {"constant 1, log", 1, 1, true, 0.1, 10},
      {"constant -1, log", -1, -1, true, -10, -0.1},
      {"not collapsed", 0.37, 0.92, false, 0.3, 1},
      {"not collapsed, dB", -35, -2, false, -40, 0},
      {"not collapsed, log", 0.002, 0.85, true, 0.001, 1},
  };
  const RescaleCase other = {"other graph", -180, 170, false, -200, 200};
  for (const RescaleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The case on graph A with an ordinary graph B, then the other way round:
    // each graph is judged on its own limits.
    for (bool onA : {true, false}) {
      const RescaleCase& ca = onA ? c : other;
      const RescaleCase& cb = onA ? other : c;
      CGraphConf a = YData(ca.DataYmin, ca.DataYmax, ca.YLog);
      CGraphConf b = YData(cb.DataYmin, cb.DataYmax, cb.YLog);
      RescaleGraphConfs(a, b);
      EXPECT_DOUBLE_EQ(ca.Ymin, a.Ymin);
      EXPECT_DOUBLE_EQ(ca.Ymax, a.Ymax);
      EXPECT_DOUBLE_EQ(cb.Ymin, b.Ymin);
      EXPECT_DOUBLE_EQ(cb.Ymax, b.Ymax);
    }
  }
}

TEST(RescaleGraphConfs, EachGraphUsesItsOwnSwitchesAndXIsNeverWidened) {
  CGraphConf a = YData(0.37, 0.92, false);
  CGraphConf b = YData(0.37, 0.92, false);
  a.DataXmin = b.DataXmin = 0.01;
  a.DataXmax = b.DataXmax = 6;
  a.XLog = true;
  RescaleGraphConfs(a, b);
  EXPECT_DOUBLE_EQ(0.01, a.Xmin);
  EXPECT_DOUBLE_EQ(10, a.Xmax);
  EXPECT_DOUBLE_EQ(0.01, b.Xmin);
  EXPECT_DOUBLE_EQ(6, b.Xmax);

  // A single frequency point: the X axis stays collapsed.
  a = YData(0.5, 0.5, false);
  b = YData(0.5, 0.5, false);
  a.DataXmin = a.DataXmax = b.DataXmin = b.DataXmax = 1;
  RescaleGraphConfs(a, b);
  EXPECT_EQ(1, a.Xmin);
  EXPECT_EQ(1, a.Xmax);
  EXPECT_EQ(1, b.Xmin);
  EXPECT_EQ(1, b.Xmax);
}

// The Part's two readings at once: a position turned into a frequency on a's
// axis, then the readouts there.
TEST(Cursor, PositionToReadouts) {
  CTouchstone network;
  network.Frequencies = {{1}, {4}, {10}};
  network.Traces = {{{0.5, 10}, {0.8, 40}, {0.2, 100}}};
  const std::vector<uint8_t> marks = {1};

  const CGraphConf linear = XAxis(0, 10, false);
  const CCursorReadouts middle = ComputeReadouts(network, marks, PositionToFrequency(linear, 250));
  EXPECT_CLOSE(5.0, middle.Frequency);
  EXPECT_EQ(CCursorReadouts::Kind::kValues, middle.State);
  ASSERT_TRUE(middle.Amax && middle.Bmin);
  EXPECT_CLOSE(0.7, *middle.Amax);
  EXPECT_CLOSE(50.0, *middle.Bmin);

  // Position 0 reads 0 Hz, below the first point at 1.
  const CCursorReadouts left = ComputeReadouts(network, marks, PositionToFrequency(linear, 0));
  EXPECT_EQ(0.0, left.Frequency);
  EXPECT_EQ(CCursorReadouts::Kind::kOutOfRange, left.State);
  EXPECT_FALSE(left.Amax || left.Amin || left.Bmax || left.Bmin);
}

}  // namespace
