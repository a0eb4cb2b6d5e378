// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The value's magnitude rounded to 15 significant digits: the digits
// without trailing zeros, and the decimal exponent of the first one.
//   1234.5 -> ("12345", 3), 0.00025 -> ("25", -4), 0.1 + 0.2 -> ("3", -1).
struct CDecimal {
  char Digits[17];
  int Count = 0;
  int Exponent = 0;
};

// Splits to_chars' scientific text "d.dddde+XX" into digits and exponent.
CDecimal SplitScientific(const char* text, const char* end) {
  CDecimal decimal;
  const char* p = text;
  for (; *p != 'e'; ++p) {
    if (*p != '.' && decimal.Count < 17) decimal.Digits[decimal.Count++] = *p;
  }
  ++p;
  const bool negative = *p == '-';
  ++p;
  int exponent = 0;
  for (; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  decimal.Exponent = negative ? -exponent : exponent;
  return decimal;
}

constexpr uint64_t kPowersOfFive[] = {
    1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull, 390625ull, 1953125ull,
    9765625ull, 48828125ull, 244140625ull, 1220703125ull, 6103515625ull, 30517578125ull,
    152587890625ull, 762939453125ull, 3814697265625ull, 19073486328125ull, 95367431640625ull,
    476837158203125ull, 2384185791015625ull};

// True when `magnitude` equals digits16 * 10^power exactly, digits16 being a
// 16-digit integer. Only such values can lie exactly halfway between two
// 15-digit decimals. A double is m * 2^q; for the product to be one, 5^-power
// must divide digits16 (power < 0) or digits16 * 10^power must stay below
// 2^64 (power >= 0), which bounds power to -22 .. 3.
bool EqualsExactly(double magnitude, uint64_t digits16, int power) {
  if (power >= 0) {
    if (power > 3 || magnitude >= 1.8e19) return false;
    uint64_t scaled = digits16;
    for (int i = 0; i < power; ++i) scaled *= 10;
    return static_cast<uint64_t>(magnitude) == scaled && magnitude == std::trunc(magnitude);
  }
  if (power < -22) return false;
  const uint64_t five = kPowersOfFive[-power];
  if (digits16 % five != 0) return false;
  // magnitude * 2^-power must be the integer digits16 / 5^-power.
  const double scaled = std::ldexp(magnitude, -power);
  return scaled < 1.8e19 && scaled == std::trunc(scaled) &&
         static_cast<uint64_t>(scaled) == digits16 / five;
}

// A tie in the 15th digit is rounded away from zero; to_chars rounds it to
// even. Only values that are a multiple of 2^-22 can be ties (see
// EqualsExactly), which a cheap test finds first: 1000000000000005 gives
// "100000000000001" (to_chars: "100000000000000"), 0.1 never gets here.
bool RoundTieAwayFromZero(double magnitude, CDecimal& decimal) {
  const double scaled = magnitude * 4194304.0;  // 2^22, exact
  if (scaled != std::trunc(scaled)) return false;
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, magnitude,
                                    std::chars_format::scientific, 15);
  const CDecimal sixteen = SplitScientific(text, result.ptr);
  if (sixteen.Digits[15] != '5') return false;
  uint64_t digits16 = 0;
  for (int i = 0; i < 16; ++i) digits16 = digits16 * 10 + static_cast<uint64_t>(sixteen.Digits[i] - '0');
  if (!EqualsExactly(magnitude, digits16, sixteen.Exponent - 15)) return false;

  uint64_t rounded = digits16 / 10 + 1;
  decimal.Exponent = sixteen.Exponent;
  if (rounded == 1000000000000000ull) {  // 999999999999999.5 -> 1E15
    rounded /= 10;
    ++decimal.Exponent;
  }
  for (int i = 14; i >= 0; --i) {
    decimal.Digits[i] = static_cast<char>('0' + rounded % 10);
    rounded /= 10;
  }
  decimal.Count = 15;
  return true;
}

// Rounds the digits of the shortest text that reads back as the value: when
// it has 15 digits or fewer it is the nearest 15-digit decimal itself (the
// value lies within half an ulp of it, far closer than any other); with 16
// or 17 digits the digits after the 15th decide, except when they are a lone
// "5": only then can the value lie on either side of the half, or on it.
// Returns false in that case, for the exact path. Below the smallest normal
// double the ulp grows relative to the value, so those go the exact path too.
bool RoundShortest(double magnitude, CDecimal& decimal) {
  if (magnitude < std::numeric_limits<double>::min()) return false;
  char text[40];
  const auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  decimal = SplitScientific(text, result.ptr);
  if (decimal.Count <= 15) return true;
  if (decimal.Count == 16 && decimal.Digits[15] == '5') return false;
  const bool up = decimal.Digits[15] >= '5';
  decimal.Count = 15;
  if (up) {
    int i = 14;
    while (i >= 0 && decimal.Digits[i] == '9') decimal.Digits[i--] = '0';
    if (i >= 0) {
      ++decimal.Digits[i];
    } else {  // 9.99999999999999 -> 10
      decimal.Digits[0] = '1';
      decimal.Count = 1;
      ++decimal.Exponent;
    }
  }
  return true;
}

CDecimal RoundTo15Digits(double magnitude) {
  CDecimal decimal;
  if (!RoundShortest(magnitude, decimal)) {
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, magnitude,
                                      std::chars_format::scientific, 14);
    decimal = SplitScientific(text, result.ptr);
    RoundTieAwayFromZero(magnitude, decimal);
  }
  while (decimal.Count > 1 && decimal.Digits[decimal.Count - 1] == '0') --decimal.Count;
  if (decimal.Exponent == 308 && decimal.Count == 15 &&
      std::memcmp(decimal.Digits, "179769313486232", 15) == 0) {
    // The nearest 15-digit decimal of values near the largest double lies
    // beyond it and would not read back: take the one below.
    decimal.Digits[14] = '1';
  }
  return decimal;
}

char* Append(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// 123456789012345678 -> "1.23456789012346E17", 1e-5 -> "1E-5".
char* WriteScientific(char* out, const CDecimal& decimal, std::string_view separator) {
  *out++ = decimal.Digits[0];
  if (decimal.Count > 1) {
    out = Append(out, separator);
    out = Append(out, std::string_view(decimal.Digits + 1, static_cast<std::size_t>(decimal.Count - 1)));
  }
  *out++ = 'E';
  return std::to_chars(out, out + 8, decimal.Exponent).ptr;
}

// ("12345", 3) -> "1234.5", ("5", 8) -> "500000000", ("25", -4) -> "0.00025".
char* WriteFixed(char* out, const CDecimal& decimal, std::string_view separator) {
  const std::string_view digits(decimal.Digits, static_cast<std::size_t>(decimal.Count));
  if (decimal.Exponent < 0) {
    *out++ = '0';
    out = Append(out, separator);
    for (int i = 1; i < -decimal.Exponent; ++i) *out++ = '0';
    return Append(out, digits);
  }
  const auto integerDigits = static_cast<std::size_t>(decimal.Exponent) + 1;
  if (digits.size() <= integerDigits) {
    out = Append(out, digits);
    for (std::size_t i = digits.size(); i < integerDigits; ++i) *out++ = '0';
    return out;
  }
  out = Append(out, digits.substr(0, integerDigits));
  out = Append(out, separator);
  return Append(out, digits.substr(integerDigits));
}

}  // namespace

char* WriteGeneral(char* out, double value, std::string_view decimalSeparator) {
  if (std::isnan(value)) return Append(out, "NaN");
  if (std::isinf(value)) return Append(out, value < 0 ? "-Inf" : "Inf");
  if (value == 0) return Append(out, "0");  // -0 included

  if (value < 0) *out++ = '-';
  const double magnitude = std::fabs(value);
  const CDecimal decimal = RoundTo15Digits(magnitude);
  // Fixed notation from 1E-4 up to, but not including, 1E15, judged on the
  // value itself and not on its rounded digits: 999999999999999.5 is below
  // 1E15 and is written "1000000000000000"; 9.999999999999999E-5 is below
  // 1E-4 and is written "1E-4". (The double nearest 1E-4 lies just above
  // it, so comparing with the literal 1e-4 is exact.)
  const bool fixed = magnitude >= 1e-4 && magnitude < 1e15;
  return fixed ? WriteFixed(out, decimal, decimalSeparator)
               : WriteScientific(out, decimal, decimalSeparator);
}

std::string FormatGeneral(double value, const std::string& decimalSeparator) {
  std::string text(kGeneralTextCapacity + 2 * decimalSeparator.size(), '\0');
  text.resize(static_cast<std::size_t>(WriteGeneral(text.data(), value, decimalSeparator) - text.data()));
  return text;
}
