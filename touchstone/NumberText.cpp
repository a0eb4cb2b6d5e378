#include "touchstone/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The value rounded to 15 significant digits, as the digit string without
// trailing zeros and the decimal exponent of its first digit:
//   1234.5 -> ("12345", 3), 0.00025 -> ("25", -4), 0.1 + 0.2 -> ("3", -1).
struct CDecimal {
  std::string Digits;
  int Exponent = 0;
};

CDecimal RoundTo15Digits(double magnitude) {
  // "%.14e" gives d.dddddddddddddde+XX: 15 significant digits, correctly
  // rounded by the C library; a carry (9.999...e14 -> 1.0e15) shows in XX.
  char text[40];
  std::snprintf(text, sizeof text, "%.14e", magnitude);
  CDecimal decimal;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.') decimal.Digits.push_back(*p);
  }
  decimal.Exponent = std::atoi(p + 1);
  while (decimal.Digits.size() > 1 && decimal.Digits.back() == '0') decimal.Digits.pop_back();
  return decimal;
}

// 123456789012345678 -> "1.23456789012346E17", 1e-5 -> "1E-5".
std::string Scientific(const CDecimal& decimal, const std::string& separator) {
  std::string text(1, decimal.Digits[0]);
  if (decimal.Digits.size() > 1) text += separator + decimal.Digits.substr(1);
  return text + "E" + std::to_string(decimal.Exponent);
}

// ("12345", 3) -> "1234.5", ("5", 8) -> "500000000", ("25", -4) -> "0.00025".
std::string Fixed(const CDecimal& decimal, const std::string& separator) {
  const std::string& digits = decimal.Digits;
  if (decimal.Exponent < 0) {
    return "0" + separator + std::string(static_cast<std::size_t>(-decimal.Exponent - 1), '0') + digits;
  }
  const auto integerDigits = static_cast<std::size_t>(decimal.Exponent) + 1;
  if (digits.size() <= integerDigits) return digits + std::string(integerDigits - digits.size(), '0');
  return digits.substr(0, integerDigits) + separator + digits.substr(integerDigits);
}

}  // namespace

std::string FormatGeneral(double value, const std::string& decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";  // -0 included

  const CDecimal decimal = RoundTo15Digits(std::fabs(value));
  // Fixed notation from 1E-4 up to, but not including, 1E15 (judged after
  // rounding, so 999999999999999.9 becomes "1E15").
  const bool fixed = decimal.Exponent >= -4 && decimal.Exponent < 15;
  const std::string body = fixed ? Fixed(decimal, decimalSeparator) : Scientific(decimal, decimalSeparator);
  return value < 0 ? "-" + body : body;
}
