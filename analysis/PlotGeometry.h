// SPDX-License-Identifier: GPL-3.0-or-later
// Plot geometry shared by the Analysis window's plot kinds: traces reduced
// to what a pixel grid can show, and round axis ticks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "analysis/Smith.h"  // CPointF

// Polylines in pixels: runs of points, a run ending where a sample had no
// value (a gap in the line).
struct CPolylines {
  std::vector<CPointF> Points;
  std::vector<std::size_t> RunEnds;  // one past the last point of each run
};

// Collects pixel points and keeps, of every run of consecutive points in the
// same pixel column, only the first, the lowest, the highest and the last
// (in their order): the same pixels as drawing every segment, at a few
// points per column however many samples there are.
//
// For curves in the plane (Smith chart, polar plot, PixelRule::kCell) the
// rule is by pixel instead: a point in the same pixel as the last one kept
// is left out (the last point of a run always stays), so a line keeps one
// point per pixel it enters. Every point left out lies in the pixel of a
// kept one: the line differs from drawing every segment by less than the
// pixel's diagonal.
enum class PixelRule { kColumn, kCell };

// The pixel column (or row) a coordinate falls in, as floor(v) moved by a
// constant: only equality counts. Far-away values (an active network's Γ
// off the chart) are clamped so that the integer stays in range.
//   10.0 and 10.99 -> the same; 10.99 and 11.0 -> different.
inline constexpr double kPixelIndexFar = 1e9;  // 2e9 still fits an int
inline long long PixelIndex(double v) {
  const double clamped = std::min(std::max(v, -kPixelIndexFar), kPixelIndexFar);
  return static_cast<long long>(clamped + kPixelIndexFar);  // >= 0: truncation is floor
}

class CPixelDecimator {
 public:
  explicit CPixelDecimator(CPolylines& out, PixelRule rule = PixelRule::kColumn) : out_(out), rule_(rule) {}
  ~CPixelDecimator() { Break(); }
  void Add(CPointF point);
  void Break();  // a sample without a value: the line stops here

 private:
  void Flush();
  CPolylines& out_;
  PixelRule rule_;
  bool open_ = false;
  long column_ = 0;
  long long cellX_ = 0, cellY_ = 0;
  std::size_t count_ = 0;
  CPointF first_, low_, high_, last_;
  std::size_t lowAt_ = 0, highAt_ = 0;
};

// Round ticks over lo .. hi: steps of 1, 2 or 5 times a power of ten, about
// `count` of them, and the range widened to whole steps.
//   0.13 .. 0.87, 5 -> step 0.2: 0, 0.2, ... 1;   -41 .. -3, 5 -> -45 .. 0 step 5... (see tests)
struct CTicks {
  double Low = 0.0, High = 1.0, Step = 0.2;
  std::vector<double> Values;
};
CTicks NiceTicks(double lo, double hi, int count);

// A tick's text: the value rounded to the step's digits, "0.2", "-45", "1e-09".
std::string TickText(double value, double step);

// The outer radius of a polar plot of values whose largest magnitude is
// `largest`: 1 up to 1, else the next round tick above it.
double PolarRadius(double largest);

// Axis values in seconds read better with a prefix: the factor the ticks are
// divided by and the unit shown. "s" with ticks up to 6e-9 -> (1e-9, "ns");
// any other unit stays as it is (factor 1).
struct CUnitScale {
  double Factor = 1.0;
  std::string Unit;
};
CUnitScale ScaleForUnit(const std::string& unit, double largest);
