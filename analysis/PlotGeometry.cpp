// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PlotGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

void CPixelDecimator::Add(CPointF point) {
  if (rule_ == PixelRule::kCell) {
    const long long x = PixelIndex(point.X), y = PixelIndex(point.Y);
    if (open_ && x == cellX_ && y == cellY_) {
      last_ = point;
      // A repeated point in the same pixel only replaces last_; count_ is 1 while such a point is
      // held back, so Break still ends the run exactly where its samples end.
      count_ = 1;  // left out; it ends the run unless another point is kept
      return;
    }
    open_ = true;
    cellX_ = x;
    cellY_ = y;
    out_.Points.push_back(point);
    count_ = 0;
    return;
  }
  // The column rule: the run of one column keeps first_, low_ and high_, with lowAt_ and highAt_
  // as their places after the first point, and count_ as the number of points after the first.
  const long column = std::lround(std::floor(point.X));
  if (open_ && column == column_) {
    ++count_;
    if (point.Y < low_.Y) { low_ = point; lowAt_ = count_; }
    if (point.Y > high_.Y) { high_ = point; highAt_ = count_; }
    last_ = point;
    return;
  }
  // A new column ends the previous run before this point starts the next one.
  if (open_) Flush();
  open_ = true;
  column_ = column;
  first_ = low_ = high_ = last_ = point;
  count_ = lowAt_ = highAt_ = 0;
}

// The low and high points are written in the order they came. One that is the first (place 0) or
// the last (place count_) is skipped, as it is written anyway. For example, places 0..3 with high
// at 0 and low at 2 give first, low, last.
void CPixelDecimator::Flush() {
  out_.Points.push_back(first_);
  const CPointF* middle[2] = {&low_, &high_};
  if (highAt_ < lowAt_) std::swap(middle[0], middle[1]);
  const std::size_t at[2] = {std::min(lowAt_, highAt_), std::max(lowAt_, highAt_)};
  for (int i = 0; i < 2; ++i)
    if (at[i] != 0 && at[i] != count_) out_.Points.push_back(*middle[i]);
  if (count_ > 0) out_.Points.push_back(last_);
}

// After this, the next Add starts a new run even in the same pixel or column.
void CPixelDecimator::Break() {
  if (!open_) return;
  if (rule_ == PixelRule::kCell) {
    if (count_ > 0) out_.Points.push_back(last_);
  } else {
    Flush();
  }
  open_ = false;
  out_.RunEnds.push_back(out_.Points.size());
}

CTicks NiceTicks(double lo, double hi, int count) {
  CTicks ticks;
  if (!std::isfinite(lo) || !std::isfinite(hi)) { lo = 0.0; hi = 1.0; }
  if (hi < lo) std::swap(lo, hi);
  if (hi == lo) {
    // Equal ends get room: 0 gives -1 .. 1, and 5 gives 4.5 .. 5.5.
    const double pad = lo == 0.0 ? 1.0 : std::abs(lo) * 0.1;
    lo -= pad;
    hi += pad;
  }
  const double raw = (hi - lo) / std::max(1, count);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * power >= raw * (1.0 - 1e-9)) { step = factor * power; break; }
  ticks.Step = step;
  ticks.Low = std::floor(lo / step + 1e-9) * step;
  ticks.High = std::ceil(hi / step - 1e-9) * step;
  const double span = (ticks.High - ticks.Low) / step;
  // A range too wide or too fine for doubles keeps its two ends.
  if (!(std::isfinite(span) && span >= 1.0 && span <= 1000.0)) {
    ticks.Values = {ticks.Low, ticks.High};
    return ticks;
  }
  const long steps = std::lround(span);
  for (long k = 0; k <= steps; ++k) {
    double value = ticks.Low + static_cast<double>(k) * step;
    // This snaps rounding residue such as 1e-17 to 0.
    if (std::abs(value) < step * 1e-9) value = 0.0;
    ticks.Values.push_back(value);
  }
  return ticks;
}

std::string TickText(double value, double step) {
  char text[32];
  const double magnitude = std::max(std::abs(value), step);
  if (magnitude >= 1e6 || step < 1e-4) {
    std::snprintf(text, sizeof text, "%.3g", value);
  } else {
    // The decimals are the step's digits: step 0.2 gives 1 decimal ("0.2"), and step 5 gives 0
    // decimals ("-45").
    const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
  }
  return text;
}

double PolarRadius(double largest) {
  // The negated test also sends NaN to 1.
  if (!(largest > 1.0) || !std::isfinite(largest)) return 1.0;
  return NiceTicks(0.0, largest, 4).High;
}

CUnitScale ScaleForUnit(const std::string& unit, double largest) {
  if (unit != "s" || !(largest > 0.0) || !std::isfinite(largest)) return {1.0, unit};
  static const struct {
    double Factor;
    const char* Unit;
  } kSeconds[] = {{1.0, "s"}, {1e-3, "ms"}, {1e-6, "\u00b5s"}, {1e-9, "ns"}, {1e-12, "ps"}, {1e-15, "fs"}};
  // This takes the first prefix at or below `largest`, with 0.1% slack: 6e-9 gives ns. Values
  // below 1 fs stay fs.
  for (const auto& scale : kSeconds)
    if (largest >= scale.Factor * 0.999) return {scale.Factor, scale.Unit};
  return {1e-15, "fs"};
}
