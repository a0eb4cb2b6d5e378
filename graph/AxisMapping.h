// SPDX-License-Identifier: GPL-3.0-or-later
// One axis's value -> plot coordinate mapping, inline so that the drawing's
// inner loops and CGraphConf::XToPlot/YToPlot compute bit-identical results.
//
//   linear:        s * v - s * min, s = 500 / (max - min)   (not clamped)
//   logarithmic:   v < min -> 0, v > max -> 500, otherwise
//                  (log10(v) - log10(min)) * 500 / decades
//   negative log:  the same on -v, with the sign flipped, so min (largest
//                  magnitude) is at 0 and max (smallest magnitude) at 500
//
// Axes the formulas cannot handle get a safe mapping instead of a division by
// zero or the logarithm of a non-positive number:
//   - a log axis whose limits are not finite and of one strict sign is mapped
//     linearly;
//   - a log axis of less than one whole decade divides by its span instead
//     of the truncated decade count; one with no span at all (min == max,
//     e.g. a single frequency point 1 GHz snapped to 1 .. 1) is collapsed;
//   - a collapsed axis maps its one value to 250, the centre, so a single
//     point stays visible. Other values go to the far side: on a linear axis
//     -kFarPlot / +kFarPlot (the line runs out of the image as for any value
//     outside a linear axis), on a log axis 0 / 500 (pinned, as log axes pin).
// Results are finite and within +-kExactLimit for every finite input; a NaN
// input gives NaN.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Saturation of the integer plot coordinates: far outside 0..500, yet every
// canvas can still map and clip it without overflow.
inline constexpr double kFarPlot = 1073741824.0;  // 2^30
// Bound of the double plot coordinates (keeps inf - inf out of the clipping).
inline constexpr double kExactLimit = 4611686018427387904.0;  // 2^62

// log10(max) - log10(min) for positive limits, log10(-min) - log10(-max) for
// negative ones; 0 when the limits are not finite and of one strict sign.
inline double DecadeSpanOf(double min, double max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return 0.0;
  if (max > 0 && min > 0) return std::log10(max) - std::log10(min);
  if (max < 0 && min < 0) return std::log10(-min) - std::log10(-max);
  return 0.0;
}

// Truncation toward zero, saturated to +-2^30; NaN gives -2^30.
inline int32_t SaturateToInt(double v) {
  if (!(v >= -kFarPlot)) return static_cast<int32_t>(-kFarPlot);  // also NaN
  if (v > kFarPlot) return static_cast<int32_t>(kFarPlot);
  return static_cast<int32_t>(v);
}

class CAxisMapping {
 public:
  enum class Kind { kLinear, kLog, kNegativeLog, kCollapsed };

  static CAxisMapping Make(bool log, double min, double max) {
    CAxisMapping m;
    m.min_ = min;
    m.max_ = max;
    const double span = DecadeSpanOf(min, max);
    if (log && span != 0.0) {
      const double decades = std::trunc(span);
      m.divisor_ = decades >= 1.0 ? decades : (span > 0 ? span : 0.0);
      if (m.divisor_ > 0) {
        m.kind_ = min > 0 ? Kind::kLog : Kind::kNegativeLog;
        m.logMin_ = min > 0 ? std::log10(min) : std::log10(-min);
        return m;
      }
    }
    if (log && std::isfinite(min) && min == max && min != 0) {
      m.kind_ = Kind::kCollapsed;  // log axis of one value: pinned ends
      m.low_ = 0.0;
      m.high_ = 500.0;
      return m;
    }
    const double s = 500.0 / (max - min);
    if (max - min == 0 || !std::isfinite(s) || s == 0) {
      m.kind_ = Kind::kCollapsed;
      m.low_ = -kFarPlot;
      m.high_ = kFarPlot;
      return m;
    }
    m.kind_ = Kind::kLinear;
    m.scale_ = s;
    m.offset_ = s * min;
    return m;
  }

  Kind GetKind() const { return kind_; }
  double Min() const { return min_; }
  double Max() const { return max_; }

  // Plot coordinate before truncation.
  double Exact(double v) const {
    if (std::isnan(v)) return v;
    switch (kind_) {
      case Kind::kLinear: {
        double r = scale_ * v - offset_;
        if (std::isnan(r)) r = (v - min_) * scale_;  // inf - inf after overflow
        return Clamp(r);
      }
      case Kind::kLog:
        if (v < min_) return 0.0;
        if (v > max_) return 500.0;
        return (std::log10(v) - logMin_) * 500.0 / divisor_;
      case Kind::kNegativeLog:
        if (v < min_) return 0.0;
        if (v > max_) return 500.0;
        return -(std::log10(-v) - logMin_) * 500.0 / divisor_;
      case Kind::kCollapsed:
        break;
    }
    if (v < min_) return low_;
    if (v > max_) return high_;
    return 250.0;
  }

  // Whole plot coordinate, as a double: the truncated Exact, unbounded by int.
  double Whole(double v) const {
    const double r = Exact(v);
    // Below 2^52 through int64 (what std::trunc does, without a library
    // call); larger doubles are whole already. NaN stays NaN.
    return std::fabs(r) < 4503599627370496.0 ? static_cast<double>(static_cast<int64_t>(r)) : r;
  }

 private:
  static double Clamp(double r) {
    if (r > kExactLimit) return kExactLimit;
    if (r < -kExactLimit) return -kExactLimit;
    return r;
  }

  Kind kind_ = Kind::kCollapsed;
  double min_ = 0, max_ = 0;
  double scale_ = 0, offset_ = 0;   // linear
  double logMin_ = 0, divisor_ = 1;  // log
  double low_ = 0, high_ = 0;       // collapsed
};
