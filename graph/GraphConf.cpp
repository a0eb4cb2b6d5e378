// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/GraphConf.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "graph/AxisMapping.h"

namespace {

// A finite non-zero double in its shortest round-trip decimal form:
// |v| = Lead.Rest x 10^Exponent, e.g. 0.37 -> Lead 3, Exponent -1, OnLead false;
// 0.3 -> Lead 3, Exponent -1, OnLead true (no further digit).
struct CLeadingDigit {
  bool Negative = false;
  int Lead = 0;
  int Exponent = 0;
  bool OnLead = false;
};

CLeadingDigit SplitLeadingDigit(double v) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific);
  const std::string s(text, result.ptr);  // "-3.7e-01", "3e-01", "1.234e+03"
  CLeadingDigit d;
  std::size_t i = 0;
  if (s[i] == '-') {
    d.Negative = true;
    ++i;
  }
  d.Lead = s[i] - '0';
  const std::size_t e = s.find('e');
  d.OnLead = (e == i + 1);
  d.Exponent = std::atoi(s.c_str() + e + 1);
  return d;
}

// The double nearest to digit x 10^exponent (digit 1..10), e.g. (3, -1) -> 0.3.
// Reading the decimal text gives the correctly rounded value, unlike
// digit * pow(10, exponent).
double DigitTimesPowerOfTen(int digit, int exponent) {
  const std::string text = std::to_string(digit) + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

// Rounding toward minus infinity to the leading digit, decided on the decimal
// digits: 0.37 -> 0.3, -35 -> -40, 1234 -> 1000, 0.3 -> 0.3, 300000 -> 300000.
// (floor(v / 10^k) in double would give 0.3 -> 0.2: 0.3 / 0.1 = 2.9999999999999996.)
// 0, infinities and NaN come back unchanged.
double LeadDown(double v) {
  if (v == 0 || !std::isfinite(v)) return v;
  const CLeadingDigit d = SplitLeadingDigit(v);
  if (d.OnLead) return v;
  return d.Negative ? -DigitTimesPowerOfTen(d.Lead + 1, d.Exponent)
                    : DigitTimesPowerOfTen(d.Lead, d.Exponent);
}

// Rounding toward plus infinity: 0.92 -> 1, -35 -> -30, 1234 -> 2000, 0.07 -> 0.07.
double LeadUp(double v) {
  if (v == 0 || !std::isfinite(v)) return v;
  const CLeadingDigit d = SplitLeadingDigit(v);
  if (d.OnLead) return v;
  return d.Negative ? -DigitTimesPowerOfTen(d.Lead, d.Exponent)
                    : DigitTimesPowerOfTen(d.Lead + 1, d.Exponent);
}

// 10^floor(log10 v), exact on powers of ten: 0.002 -> 0.001, 0.001 -> 0.001.
// Values outside the domain (v <= 0, infinities, NaN) come back unchanged.
double DecadeDown(double v) {
  if (!(v > 0) || !std::isfinite(v)) return v;
  return DigitTimesPowerOfTen(1, SplitLeadingDigit(v).Exponent);
}

// 10^ceil(log10 v): 0.85 -> 1, 1000 -> 1000, 1001 -> 10000.
double DecadeUp(double v) {
  if (!(v > 0) || !std::isfinite(v)) return v;
  const CLeadingDigit d = SplitLeadingDigit(v);
  if (d.OnLead && d.Lead == 1) return v;
  return DigitTimesPowerOfTen(1, d.Exponent + 1);
}

void CGraphConf::AutoRange(bool xLog, bool yLog) {
  // X axis.
  if (xLog) {
    if (DataXmax > 0) {
      Xmax = DecadeUp(DataXmax);
      Xmin = DecadeDown(DataXmin);
    } else if (DataXmax < 0 && DataXmin < 0) {  // as a negative Y axis: -900 .. -2 -> -1000 .. -1
      Xmax = -DecadeDown(-DataXmax);
      Xmin = -DecadeUp(-DataXmin);
    }
  } else {
    Xmin = DataXmin == 0 ? 0.0 : LeadDown(DataXmin);
    Xmax = LeadUp(DataXmax);
  }

  // Y axis.
  const double lo = DataYmin;
  const double hi = DataYmax;
  if (yLog) {
    if (hi > 0) {
      Ymax = DecadeUp(hi);
      Ymin = DecadeDown(lo);
    } else {  // both negative: -0.5 .. -0.002 gives -1 .. -0.001
      Ymax = -DecadeDown(-hi);
      Ymin = -DecadeUp(-lo);
    }
    return;
  }
  constexpr double kRatio = 5.0;
  const double divisions = YDivisions;
  if (lo == 0) {  // row 1: 0 .. 0.87 stays 0 .. 0.87
    Ymin = 0;
    Ymax = hi;
  } else if (lo > 0) {  // rows 2, 3: 0.37 .. 0.92 -> 0.3 .. 1; 0.05 .. 0.92 -> 0 .. 1
    Ymin = hi / lo < kRatio ? LeadDown(lo) : 0.0;
    Ymax = LeadUp(hi);
  } else if (lo < 0 && hi == 0) {  // row 4: -63.4 .. 0 stays
    Ymin = lo;
    Ymax = 0;
  } else if (lo < 0 && hi < 0) {  // rows 5, 6: -35 .. -12 -> -40 .. -10; -35 .. -2 -> -40 .. 0
    Ymin = LeadDown(lo);
    Ymax = lo / hi < kRatio ? LeadUp(hi) : 0.0;
  } else if (lo < 0 && hi > 0) {
    if (hi / -lo < kRatio && -lo / hi < kRatio) {  // row 7: -180 .. 170 -> -200 .. 200
      Ymin = LeadDown(lo);
      Ymax = LeadUp(hi);
    } else if (hi / -lo > 1) {  // row 8: -1 .. 8 -> -1.6 .. 8
      Ymax = LeadUp(hi);
      Ymin = -Ymax / divisions;
    } else {  // row 9: -9 .. 1 -> -9 .. 1.8
      Ymin = LeadDown(lo);
      Ymax = -Ymin / divisions;
    }
  }
  // Extents that match no row (NaN) leave the Y axis unchanged.
}

bool CGraphConf::XSameSign() const {
  return (DataXmax > 0 && DataXmin > 0) || (DataXmax < 0 && DataXmin < 0);
}

bool CGraphConf::YSameSign() const {
  return (DataYmax > 0 && DataYmin > 0) || (DataYmax < 0 && DataYmin < 0);
}

// Span in decades; 0 when the limits are not finite and of one strict sign
// (no logarithm of a non-positive number is taken).
double CGraphConf::XDecadeSpan() const { return DecadeSpanOf(Xmin, Xmax); }
double CGraphConf::YDecadeSpan() const { return DecadeSpanOf(Ymin, Ymax); }
int32_t CGraphConf::XDecades() const { return SaturateToInt(XDecadeSpan()); }
int32_t CGraphConf::YDecades() const { return SaturateToInt(YDecadeSpan()); }

// The mappings and their safe cases are described in graph/AxisMapping.h.
// Integer results saturate at +-2^30 (kFarPlot); NaN maps to -2^30.
double CGraphConf::XToPlotExact(double x) const {
  return CAxisMapping::Make(XLog, Xmin, Xmax).Exact(x);
}
double CGraphConf::YToPlotExact(double y) const {
  return CAxisMapping::Make(YLog, Ymin, Ymax).Exact(y);
}
int32_t CGraphConf::XToPlot(double x) const { return SaturateToInt(XToPlotExact(x)); }
int32_t CGraphConf::YToPlot(double y) const { return SaturateToInt(YToPlotExact(y)); }
