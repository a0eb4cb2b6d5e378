// SPDX-License-Identifier: GPL-3.0-or-later
// Number-to-text rules of the screen: picture patterns with the user's
// separators. Rounding is half away from zero on the value's shortest
// decimal form, so 0.15 shows as 0.2 in "0.#".
#pragma once

#include <string>

struct CNumberLocale {
  std::string Decimal = ".";
  std::string Thousands = ",";
};

// Y axis labels: 0 -> "0", 0.25 -> "0.25", -2.5 -> "-2.5", 25 -> "25 ",
// 1000 -> "1,000 ", 2500 -> "2.5E+3 ", 0.0005 -> "5E-4 ".
std::string FormatAxisLabel(double v, const CNumberLocale& locale);

// Tracking readouts: 0 -> "0", 2.4 -> "2.4", -99.5 -> "-99.5", 150 -> "150 ",
// 2000000 -> "2E+6 ".
std::string FormatReadout(double v, const CNumberLocale& locale);

// X axis labels: "0.#E+0" with the first "+" removed: 1.2 -> "1.2E0",
// 0.05 -> "5E-2", 0 -> "0E0".
std::string FormatXAxisLabel(double v, const CNumberLocale& locale);
