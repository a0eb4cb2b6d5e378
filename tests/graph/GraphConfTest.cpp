// SPDX-License-Identifier: GPL-3.0-or-later
// Axis scaling: leading-digit and decade rounding, AutoRange, the decade
// measures and the value -> plot mappings, including the safe cases of
// collapsed and unusable axes.
#include <cmath>
#include <cstdint>
#include <limits>

#include "TestSupport.h"
#include "graph/GraphConf.h"

namespace {

// Inputs outside every axis domain, used to check that the rounding and mapping functions return
// them unchanged or saturate.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Down and up round toward minus and plus infinity to one significant digit, so -35 goes to -40
// and -30; EXPECT_EQ demands the exact double, such as 0.3 from 0.37.
TEST(LeadingDigit, RoundsToTheLeadingDigitExactly) {
  struct Case {
    double v, down, up;
  };
  const Case cases[] = {
      {0.37, 0.3, 0.4},
      {-35, -40, -30},
      {1234, 1000, 2000},
      {0.92, 0.9, 1},
      {9.9, 9, 10},
      {-0.92, -1, -0.9},
      {0.1 + 0.2, 0.3, 0.4},  // 0.30000000000000004 is past 0.3
      // Already on the leading digit: stays (floor(v / 10^k) would move these).
      {0.3, 0.3, 0.3},
      {0.7, 0.7, 0.7},
      {0.07, 0.07, 0.07},
      {300000, 300000, 300000},
      {-0.3, -0.3, -0.3},
      {1e-5, 1e-5, 1e-5},
      {5e300, 5e300, 5e300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.down, LeadDown(c.v)) << c.v;
    EXPECT_EQ(c.up, LeadUp(c.v)) << c.v;
  }
}

// Zero, NaN and infinity have no leading digit and come back unchanged; the decade functions
// likewise return -1 and 0 as given.
TEST(LeadingDigit, OutsideTheDomainValuesComeBack) {
  EXPECT_EQ(0.0, LeadDown(0.0));
  EXPECT_EQ(0.0, LeadUp(0.0));
  EXPECT_TRUE(std::isnan(LeadDown(kNaN)));
  EXPECT_EQ(kInf, LeadUp(kInf));
  EXPECT_EQ(-1.0, DecadeDown(-1.0));
  EXPECT_EQ(0.0, DecadeUp(0.0));
}

// Each value goes to the power of ten at or below it and at or above it: 1001 lies between 1000
// and 1e4, while the double just under 1000 goes down to 100, not to 1000.
TEST(Decade, RoundsToWholeDecadesExactlyOnPowersOfTen) {
  struct Case {
    double v, down, up;
  };
  const Case cases[] = {
      {0.002, 0.001, 0.01}, {0.85, 0.1, 1},     {0.001, 0.001, 0.001}, {1, 1, 1},
      {1000, 1000, 1000},   {1001, 1000, 1e4},  {999.9999999999999, 100, 1000},
      {1e-300, 1e-300, 1e-300}, {6, 1, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.down, DecadeDown(c.v)) << c.v;
    EXPECT_EQ(c.up, DecadeUp(c.v)) << c.v;
  }
}

// Sets only the data extents; AutoRange derives Xmin, Xmax, Ymin and Ymax from them, and the
// divisions keep their defaults.
CGraphConf Extents(double xmin, double xmax, double ymin, double ymax) {
  CGraphConf g;
  g.DataXmin = xmin;
  g.DataXmax = xmax;
  g.DataYmin = ymin;
  g.DataYmax = ymax;
  return g;
}

// The calls pass false for a log X axis and false for a log Y axis. Row 2: 0.92 / 0.37 is about
// 2.5, below 5, so both ends go to their leading digit, 0.3 and 1; row 3: 0.92 / 0.05 is 18.4, so
// the bottom drops to 0.
TEST(AutoRange, LinearYRows) {
  struct Case {
    const char* row;
    double lo, hi, ymin, ymax;
  };
  // In rows 8 and 9 the smaller side becomes one division of the larger one: 8 / 5 = 1.6 and 9 / 5
  // = 1.8 with the default five divisions.
  const Case cases[] = {
      {"1: from 0, top not rounded", 0, 0.87, 0, 0.87},
      {"2: ratio below 5", 0.37, 0.92, 0.3, 1},
      {"3: ratio 5 or more", 0.05, 0.92, 0, 1},
      {"3: ratio exactly 5", 0.2, 1, 0, 1},
      {"4: up to 0, bottom not rounded", -63.4, 0, -63.4, 0},
      {"5: both negative, ratio below 5", -35, -12, -40, -10},
      {"6: both negative, ratio 5 or more", -35, -2, -40, 0},
      {"7: both sides, balanced", -180, 170, -200, 200},
      {"8: top dominates", -1, 8, -1.6, 8},
      {"9: bottom dominates", -9, 1, -9, 1.8},
      {"collapsed positive", 0.5, 0.5, 0.5, 0.5},
      {"collapsed negative", -2, -2, -2, -2},
      {"on leading digits", 0.3, 0.7, 0.3, 0.7},
  };
  for (const Case& c : cases) {
    CGraphConf g = Extents(1, 2, c.lo, c.hi);
    g.AutoRange(false, false);
    EXPECT_EQ(c.ymin, g.Ymin) << c.row;
    EXPECT_EQ(c.ymax, g.Ymax) << c.row;
  }
}

// The same data with 4 and 3 divisions: -8 / 4 gives -2 and 9 / 3 gives 3, so the short side
// follows YDivisions.
TEST(AutoRange, RowsEightAndNineUseYDivisions) {
  CGraphConf g = Extents(1, 2, -1, 8);
  g.YDivisions = 4;
  g.AutoRange(false, false);
  EXPECT_EQ(-2.0, g.Ymin);
  g = Extents(1, 2, -9, 1);
  g.YDivisions = 3;
  g.AutoRange(false, false);
  EXPECT_EQ(3.0, g.Ymax);
}

// With a log Y axis the ends snap outward to whole decades, by magnitude when both are negative:
// -0.5 and -0.002 become -1 and -0.001. A collapsed 5 widens to the decade 1 .. 10, one decade.
TEST(AutoRange, LogY) {
  struct Case {
    double lo, hi, ymin, ymax;
    int32_t decades;
  };
  const Case cases[] = {
      {0.002, 0.85, 0.001, 1, 3},
      {-0.5, -0.002, -1, -0.001, 3},
      {0.001, 1, 0.001, 1, 3},
      {-1000, -1, -1000, -1, 3},
      {5, 5, 1, 10, 1},
  };
  for (const Case& c : cases) {
    CGraphConf g = Extents(1, 2, c.lo, c.hi);
    g.AutoRange(false, true);
    EXPECT_EQ(c.ymin, g.Ymin) << c.lo;
    EXPECT_EQ(c.ymax, g.Ymax) << c.lo;
    EXPECT_EQ(c.decades, g.YDecades()) << c.lo;
  }
}

// The first argument now chooses a log X axis: 0.01 .. 6 snaps to 0.01 .. 10, log10(10 / 0.01) = 3
// decades, as the checks after the table confirm.
TEST(AutoRange, XAxis) {
  struct Case {
    bool log;
    double first, last, xmin, xmax;
  };
  const Case cases[] = {
      {false, 0.01, 6, 0.01, 6},
      {true, 0.01, 6, 0.01, 10},
      {false, 0, 6, 0, 6},
      {false, 0.37, 6.5, 0.3, 7},
      {false, 1, 1, 1, 1},  // a single point: collapsed, drawn in the centre
      {true, 1, 1, 1, 1},
      {true, -900, -2, -1000, -1},  // all below zero: snapped like a negative Y axis
      {true, -1000, -1, -1000, -1},
  };
  for (const Case& c : cases) {
    CGraphConf g = Extents(c.first, c.last, 0, 1);
    g.AutoRange(c.log, false);
    EXPECT_EQ(c.xmin, g.Xmin) << c.first << " " << c.log;
    EXPECT_EQ(c.xmax, g.Xmax) << c.first << " " << c.log;
  }
  CGraphConf g = Extents(0.01, 6, 0, 1);
  g.AutoRange(true, false);
  EXPECT_EQ(3, g.XDecades());
  EXPECT_EQ(3.0, g.XDecadeSpan());
}

// A log X axis cannot hold the data -5 .. 0, so AutoRange leaves the Xmin and Xmax set beforehand
// untouched.
TEST(AutoRange, LogXWithNonPositiveEndLeavesTheAxis) {
  CGraphConf g = Extents(-5, 0, 0, 1);
  g.Xmin = 7;
  g.Xmax = 8;
  g.AutoRange(true, false);
  EXPECT_EQ(7.0, g.Xmin);
  EXPECT_EQ(8.0, g.Xmax);
}

// Zero at either end, or ends of opposite sign, never count as the same sign.
TEST(SameSign, StrictOnBothEnds) {
  struct Case {
    double lo, hi;
    bool same;
  };
  const Case cases[] = {{1, 2, true}, {-2, -1, true}, {0, 2, false}, {-1, 2, false},
                        {-1, 0, false}, {0, 0, false}};
  for (const Case& c : cases) {
    const CGraphConf g = Extents(c.lo, c.hi, c.lo, c.hi);
    EXPECT_EQ(c.same, g.XSameSign()) << c.lo << " " << c.hi;
    EXPECT_EQ(c.same, g.YSameSign()) << c.lo << " " << c.hi;
  }
}

TEST(Decades, SpanAndCount) {
  CGraphConf g;
  g.Xmin = 0.01;
  g.Xmax = 10;
  g.Ymin = -1000;
  g.Ymax = -1;
  EXPECT_EQ(3.0, g.XDecadeSpan());
  EXPECT_EQ(3, g.XDecades());
  EXPECT_EQ(3.0, g.YDecadeSpan());
  EXPECT_EQ(3, g.YDecades());
  g.Xmin = 1;
  g.Xmax = 5;  // not snapped: 0.69 decades, truncated to 0
  EXPECT_EQ(0, g.XDecades());
  g.Ymin = 0;  // no logarithm of 0: no decades
  EXPECT_EQ(0.0, g.YDecadeSpan());
  EXPECT_EQ(0, g.YDecades());
}

// Plot positions run 0 .. 500 on both axes: -20 on -40 .. 0 is half the span, 250, and -60 lies
// half a span below, -250.
TEST(ToPlot, LinearAndLogExamples) {
  CGraphConf g;
  g.Ymin = -40;
  g.Ymax = 0;
  EXPECT_EQ(250, g.YToPlot(-20));
  EXPECT_EQ(-250, g.YToPlot(-60));  // not clamped
  EXPECT_EQ(500, g.YToPlot(0));
  g.Xmin = 0;
  g.Xmax = 6;
  EXPECT_EQ(99, g.XToPlot(1.2));  // s * x - s * Xmin = 99.99999999999999, truncated
  EXPECT_EQ(500, g.XToPlot(6));

  g.YLog = true;
  g.Ymin = 0.001;
  g.Ymax = 1;
  // 0.01 is one decade of the three above 0.001: 500 / 3 = 166.67, truncated to 166. On a log axis
  // values past the ends land on 0 or 500, unlike the linear -250 above.
  EXPECT_EQ(166, g.YToPlot(0.01));
  EXPECT_EQ(0, g.YToPlot(0.0005));
  EXPECT_EQ(500, g.YToPlot(2));
  EXPECT_EQ(0, g.YToPlot(0.001));

  g.Ymin = -1000;  // negative log axis: -1000 at the bottom, -1 at the top
  g.Ymax = -1;
  EXPECT_EQ(0, g.YToPlot(-1000));
  EXPECT_EQ(166, g.YToPlot(-100));
  EXPECT_EQ(500, g.YToPlot(-1));
  EXPECT_EQ(0, g.YToPlot(-5000));
  EXPECT_EQ(500, g.YToPlot(-0.5));

  g.XLog = true;
  g.Xmin = 0.01;
  g.Xmax = 10;
  EXPECT_EQ(166, g.XToPlot(0.1));
  EXPECT_EQ(500, g.XToPlot(10));
  // 0 has no logarithm and maps to the left end, 0.
  EXPECT_EQ(0, g.XToPlot(0));
}

// A collapsed linear axis puts its one value at 250 and every other value at minus or plus
// 1073741824, which is 2^30; a collapsed log axis uses the ends 0 and 500 instead.
TEST(ToPlot, CollapsedAxesDoNotDivideByZero) {
  CGraphConf g;
  g.Xmin = g.Xmax = 2.5;  // a single frequency point
  EXPECT_EQ(250, g.XToPlot(2.5));
  EXPECT_EQ(-1073741824, g.XToPlot(1));
  EXPECT_EQ(1073741824, g.XToPlot(3));
  g.XLog = true;  // log of one value, 0 decades
  EXPECT_EQ(250, g.XToPlot(2.5));
  EXPECT_EQ(0, g.XToPlot(1));
  EXPECT_EQ(500, g.XToPlot(3));
  g.Ymin = g.Ymax = 0;
  EXPECT_EQ(250, g.YToPlot(0));
  g.YLog = true;  // log axis through 0: mapped linearly instead
  g.Ymin = 0;
  g.Ymax = 10;
  EXPECT_EQ(250, g.YToPlot(5));
}

// Positions saturate at plus or minus 2^30, with NaN at the negative limit; YToPlotExact keeps NaN
// but returns a finite value for infinity. With Ymax 5e-324, the smallest denormal, 500 / span
// overflows, so the axis is handled as collapsed.
TEST(ToPlot, SaturatesInsteadOfOverflowing) {
  CGraphConf g;
  g.Ymin = 0;
  g.Ymax = 1;
  EXPECT_EQ(1073741824, g.YToPlot(1e300));
  EXPECT_EQ(-1073741824, g.YToPlot(-1e300));
  EXPECT_EQ(1073741824, g.YToPlot(kInf));
  EXPECT_EQ(-1073741824, g.YToPlot(kNaN));
  EXPECT_TRUE(std::isnan(g.YToPlotExact(kNaN)));
  EXPECT_TRUE(std::isfinite(g.YToPlotExact(kInf)));
  g.Ymin = -1e300;  // tiny scale, huge limits: still finite
  g.Ymax = 1e300;
  EXPECT_NEAR(250, g.YToPlot(0), 1);
  EXPECT_EQ(1073741824, g.YToPlot(1.7e308));
  g.Ymin = 0;
  g.Ymax = 5e-324;  // 500 / span is infinite: treated as collapsed
  EXPECT_EQ(250, g.YToPlot(0));
  EXPECT_EQ(1073741824, g.YToPlot(1));
}

// Zero sums show that every limit starts at 0; the plot is 500 by 240 even though both mappings
// above give positions up to 500.
TEST(GraphConf, StartsZeroWithDefaultDivisions) {
  const CGraphConf g;
  EXPECT_EQ(0.0, g.DataXmax + g.DataXmin + g.DataYmax + g.DataYmin);
  EXPECT_EQ(0.0, g.Xmax + g.Xmin + g.Ymax + g.Ymin);
  EXPECT_EQ(5, g.XDivisions);
  EXPECT_EQ(5, g.XSubdivisions);
  EXPECT_EQ(5, g.YDivisions);
  EXPECT_EQ(5, g.YSubdivisions);
  EXPECT_FALSE(g.XLog || g.YLog);
  EXPECT_EQ(500, g.PlotWidth);
  EXPECT_EQ(240, g.PlotHeight);
}

}  // namespace
