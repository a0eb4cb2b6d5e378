// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>

namespace {

// ---------------------------------------------------------------------------
// The rules: for each kind of number on screen, the first row whose test
// holds picks the picture pattern.

struct CPatternRow {
  bool (*Applies)(double v);
  std::string_view Pattern;
};

constexpr CPatternRow kAxisLabelRows[] = {
    {[](double v) { return v == 0; }, "0"},
    {[](double v) { return v < -1000 || (-0.001 < v && v < 0.001) || v > 1000; }, "#.##E+0 "},
    {[](double v) { return -1 < v && v < 1; }, "0.###"},
    {[](double v) { return -10 < v && v < 10; }, "0.##"},
    {[](double) { return true; }, "#,##0 "},
};

constexpr CPatternRow kReadoutRows[] = {
    {[](double v) { return v == 0; }, "0"},
    {[](double v) { return v < -1000000 || (-0.001 < v && v < 0.001) || v > 1000000; },
     "#.##E+0 "},
    {[](double v) { return -100 < v && v < 100; }, "0.###"},
    {[](double) { return true; }, "#,##0 "},
};

constexpr std::string_view kXAxisLabelPattern = "0.#E+0";

// ---------------------------------------------------------------------------
// Decimal digits of a value: |v| = d0.d1d2... x 10^Exponent, Digits = "d0d1d2..."
// without trailing zeros; the digits of 0 are empty.

struct CDecimal {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};

CDecimal ShortestDecimal(double v) {
  CDecimal d;
  d.Negative = std::signbit(v);
  if (v == 0) return d;
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, std::fabs(v),
                                 std::chars_format::scientific).ptr;
  const std::string_view s(text, static_cast<std::size_t>(end - text));  // "1.234e+03"
  const std::size_t e = s.find('e');
  for (char c : s.substr(0, e))
    if (c != '.') d.Digits += c;
  d.Exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

// Keeps `keep` significant digits, rounding half away from zero on the
// decimal digits: 0.15 with 2 digits kept after 1.5 -> "2" (never the binary
// 0.1499999...); a carry moves the exponent: 9.999e5 to 3 digits -> 1e6.
void RoundToDigits(CDecimal& d, int keep) {
  if (d.Digits.empty() || static_cast<int>(d.Digits.size()) <= keep) return;
  if (keep < 0) {
    d.Digits.clear();
    return;
  }
  const bool up = d.Digits[static_cast<std::size_t>(keep)] >= '5';
  d.Digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[static_cast<std::size_t>(i)] == '9') d.Digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.Digits[static_cast<std::size_t>(i)];
    } else {  // all nines, or keep == 0 with a first digit >= 5
      d.Digits.assign(1, '1');  // 999 -> 1000: one digit, one decade up
      ++d.Exponent;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

// ---------------------------------------------------------------------------
// The picture patterns used above: [#|0][,##][0][.][0|#...][E+0|E-0][literal]
//   integer part: '0' forces a digit, ',' asks for thousands grouping;
//   '.' then '#'s: at most that many decimals, trailing zeros dropped;
//   "E+0": scientific, one integer digit, exponent sign always shown;
//   whatever follows (a blank) is copied.

struct CPicture {
  bool Grouped = false;
  bool ForceInteger = false;  // "0" before the separator
  int MaxDecimals = 0;
  bool Scientific = false;
  bool PlusSign = false;
  std::string_view Tail;
};

CPicture ParsePicture(std::string_view p) {
  CPicture pic;
  std::size_t i = 0;
  for (; i < p.size() && (p[i] == '#' || p[i] == '0' || p[i] == ','); ++i) {
    if (p[i] == ',') pic.Grouped = true;
    if (p[i] == '0') pic.ForceInteger = true;
  }
  if (i < p.size() && p[i] == '.') {
    for (++i; i < p.size() && (p[i] == '#' || p[i] == '0'); ++i) ++pic.MaxDecimals;
  }
  if (i + 1 < p.size() && p[i] == 'E' && (p[i + 1] == '+' || p[i + 1] == '-')) {
    pic.Scientific = true;
    pic.PlusSign = p[i + 1] == '+';
    for (i += 2; i < p.size() && p[i] == '0'; ++i) {
    }
  }
  pic.Tail = p.substr(i);
  return pic;
}

std::string GroupThousands(const std::string& digits, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string FormatScientific(CDecimal d, const CPicture& pic, const CNumberLocale& locale) {
  RoundToDigits(d, 1 + pic.MaxDecimals);
  std::string out;
  if (d.Digits.empty()) {  // zero: 0E+0
    d.Digits.assign(1, '0');
    d.Exponent = 0;
  } else if (d.Negative) {
    out += '-';
  }
  out += d.Digits[0];
  if (d.Digits.size() > 1) {
    out += locale.Decimal;
    out.append(d.Digits, 1);
  }
  out += 'E';
  if (d.Exponent < 0) {
    out += '-';
  } else if (pic.PlusSign) {
    out += '+';
  }
  out += std::to_string(std::abs(d.Exponent));
  return out;
}

std::string FormatFixed(CDecimal d, const CPicture& pic, const CNumberLocale& locale) {
  RoundToDigits(d, d.Exponent + 1 + pic.MaxDecimals);
  if (d.Digits.empty()) return pic.ForceInteger ? "0" : "";  // rounds to zero: no sign
  std::string integer, fraction;
  if (d.Exponent >= 0) {
    const std::size_t n = static_cast<std::size_t>(d.Exponent) + 1;
    integer = d.Digits.substr(0, std::min(n, d.Digits.size()));
    integer.resize(n, '0');
    if (d.Digits.size() > n) fraction = d.Digits.substr(n);
  } else {
    integer = pic.ForceInteger ? "0" : "";
    fraction.assign(static_cast<std::size_t>(-d.Exponent - 1), '0');
    fraction += d.Digits;
  }
  std::string out = d.Negative ? "-" : "";
  out += pic.Grouped ? GroupThousands(integer, locale.Thousands) : integer;
  if (!fraction.empty()) {
    out += locale.Decimal;
    out += fraction;
  }
  return out;
}

std::string FormatPicture(double v, std::string_view pattern, const CNumberLocale& locale) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  const CPicture pic = ParsePicture(pattern);
  const CDecimal d = ShortestDecimal(v);
  std::string out = pic.Scientific ? FormatScientific(d, pic, locale) : FormatFixed(d, pic, locale);
  out += pic.Tail;
  return out;
}

std::string FormatByRows(double v, std::span<const CPatternRow> rows,
                         const CNumberLocale& locale) {
  for (const CPatternRow& row : rows)
    if (row.Applies(v)) return FormatPicture(v, row.Pattern, locale);
  return FormatPicture(v, rows.back().Pattern, locale);  // NaN
}

}  // namespace

std::string FormatAxisLabel(double v, const CNumberLocale& locale) {
  return FormatByRows(v, kAxisLabelRows, locale);
}

std::string FormatReadout(double v, const CNumberLocale& locale) {
  return FormatByRows(v, kReadoutRows, locale);
}

std::string FormatXAxisLabel(double v, const CNumberLocale& locale) {
  std::string text = FormatPicture(v, kXAxisLabelPattern, locale);
  if (const std::size_t plus = text.find('+'); plus != std::string::npos) text.erase(plus, 1);
  return text;
}
