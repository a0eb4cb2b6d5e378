// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PlotGeometry.h"
#include "analysis/PlotLayout.h"

#include <cmath>

#include "TestSupport.h"

namespace {

TEST(PixelDecimatorTest, KeepsFirstLowestHighestLastPerColumnAndBreaksAtGaps) {
  CPolylines lines;
  {
    CPixelDecimator decimator(lines);
    // Column 10: five points; column 11: one; then a gap; column 12: two.
    for (double y : {5.0, 1.0, 9.0, 3.0, 4.0}) decimator.Add({10.2, y});
    decimator.Add({11.5, 7.0});
    decimator.Break();
    decimator.Add({12.1, 2.0});
    decimator.Add({12.9, 2.5});
  }
  const double expectedY[] = {5, 1, 9, 4, 7, 2, 2.5};
  ASSERT_EQ(std::size(expectedY), lines.Points.size());
  for (std::size_t i = 0; i < lines.Points.size(); ++i) EXPECT_EQ(expectedY[i], lines.Points[i].Y) << i;
  EXPECT_EQ((std::vector<std::size_t>{5, 7}), lines.RunEnds);
}

TEST(PixelDecimatorTest, AHundredThousandSamplesBecomeAFewPointsPerColumn) {
  CPolylines lines;
  {
    CPixelDecimator decimator(lines);
    for (int i = 0; i < 100000; ++i) decimator.Add({i * 500.0 / 100000, 100 + 50 * std::sin(i * 0.01)});
  }
  EXPECT_LE(lines.Points.size(), 4u * 501u);
  ASSERT_EQ(1u, lines.RunEnds.size());
}

TEST(NiceTicksTest, RoundStepsCoveringTheRange) {
  const struct {
    double Lo, Hi;
    int Count;
    double Low, High, Step;
  } cases[] = {
      {0.13, 0.87, 5, 0.0, 1.0, 0.2},
      {-41, -3, 5, -50, 0, 10},
      {0, 1e-9, 4, 0, 1e-9, 5e-10},
      {2, 2, 4, 1.8, 2.2, 0.1},
      {0, 0, 4, -1, 1, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Lo << " .. " << c.Hi);
    const CTicks ticks = NiceTicks(c.Lo, c.Hi, c.Count);
    EXPECT_CLOSE(c.Step, ticks.Step);
    EXPECT_CLOSE(c.Low, ticks.Low);
    EXPECT_CLOSE(c.High, ticks.High);
    EXPECT_CLOSE(c.Low, ticks.Values.front());
    EXPECT_CLOSE(c.High, ticks.Values.back());
  }
  EXPECT_EQ("0.2", TickText(0.2, 0.2));
  EXPECT_EQ("-45", TickText(-45, 5));
  EXPECT_EQ("5e-10", TickText(5e-10, 5e-10));
  EXPECT_EQ(1.0, PolarRadius(0.99));
  EXPECT_EQ(60.0, PolarRadius(51.0));
}

}  // namespace

namespace {

TEST(UnitScaleTest, SecondsGetAPrefixOtherUnitsStay) {
  const struct {
    const char* Unit;
    double Largest;
    double Factor;
    const char* Shown;
  } cases[] = {
      {"s", 6e-9, 1e-9, "ns"}, {"s", 2.5e-12, 1e-12, "ps"}, {"s", 0.5e-6, 1e-9, "ns"},
      {"s", 3.0, 1.0, "s"},    {"s", 0.0, 1.0, "s"},       {"deg", 360, 1.0, "deg"}, {"", 5, 1.0, ""},
  };
  for (const auto& c : cases) {
    const CUnitScale scale = ScaleForUnit(c.Unit, c.Largest);
    EXPECT_EQ(c.Factor, scale.Factor) << c.Largest;
    EXPECT_EQ(c.Shown, scale.Unit) << c.Largest;
  }
}

}  // namespace

namespace {

TEST(PixelDecimatorTest, CurvesKeepOnePointPerPixelAndTheirEnds) {
  CPolylines lines;
  {
    CPixelDecimator decimator(lines, PixelRule::kCell);
    for (int i = 0; i <= 100; ++i) decimator.Add({10 + 0.25 * i, 20.0});  // 25 pixels in steps of 1/4
    decimator.Add({35.5, 20.9});  // the same pixel as 35: left out, but it ends the run
    decimator.Break();
    decimator.Add({5, 5});  // a lone point is a run of its own
    decimator.Break();
    // Back into a pixel left before is a new point; staying in it is not.
    for (const CPointF p : {CPointF{1.2, 1.2}, CPointF{2.1, 1.9}, CPointF{1.9, 1.1}, CPointF{1.1, 1.8},
                            CPointF{1.5, 1.5}})
      decimator.Add(p);
  }
  ASSERT_EQ((std::vector<std::size_t>{27, 28, 32}), lines.RunEnds);
  EXPECT_EQ(10.0, lines.Points.front().X);
  EXPECT_EQ(35.0, lines.Points[25].X);
  EXPECT_EQ(35.5, lines.Points[26].X);  // the end stays
  for (std::size_t i = 1; i < 26; ++i) EXPECT_EQ(1.0, lines.Points[i].X - lines.Points[i - 1].X);
  EXPECT_EQ(1.9, lines.Points[30].X);
  EXPECT_EQ(1.5, lines.Points[31].X);  // 1.1 is left out
}

}  // namespace



namespace {

// The fast loop of the Smith chart (and of the polar and time-domain plots)
// keeps exactly the decimator's points: across its buffer's chunks of 2048
// samples, at gaps, with a point left out at the end of a run or of a chunk,
// and with points far off the picture.
TEST(PixelDecimatorTest, CurveLinesAreTheDecimatorsByPixel) {
  CPlotSeries series;
  series.Shown = true;
  for (int i = 0; i < 9000; ++i) {
    const bool gap = i % 997 == 5 || i == 4999 || i == 8999;
    // 0.4 pixels per sample, then jumps of several pixels.
    const double slow = i < 3000 ? 0.002 : 0.01, ripple = i < 3000 ? 0.0 : 0.05 * std::sin(i * 0.7);
    const double far = i % 1500 == 700 ? 1e12 : 1.0;
    series.X.push_back(gap ? NAN : far * 0.8 * std::cos(i * slow) * (1 + ripple));
    series.Y.push_back(i == 6000 ? INFINITY : 0.8 * std::sin(i * slow));
  }
  for (std::size_t i = 2040; i < 2060; ++i) {  // one pixel across the end of a chunk
    series.X[i] = series.X[2040];
    series.Y[i] = series.Y[2040];
  }
  const CAffineMap map{300, 300, 250, 250};
  CPolylines expected;
  {
    CPixelDecimator decimator(expected, PixelRule::kCell);
    for (std::size_t i = 0; i < series.X.size(); ++i) {
      if (!std::isfinite(series.X[i]) || !std::isfinite(series.Y[i])) decimator.Break();
      else decimator.Add(map(series.X[i], series.Y[i]));
    }
  }
  const CPolylines lines = PixelLines(series, map, PlotKind::kSmith);
  EXPECT_EQ(expected.RunEnds, lines.RunEnds);
  ASSERT_EQ(expected.Points.size(), lines.Points.size());
  for (std::size_t i = 0; i < lines.Points.size(); ++i) {
    EXPECT_EQ(expected.Points[i].X, lines.Points[i].X) << i;
    EXPECT_EQ(expected.Points[i].Y, lines.Points[i].Y) << i;
  }
  EXPECT_LT(lines.Points.size(), series.X.size() - 1000);  // the slow part is reduced
}

}  // namespace
