// SPDX-License-Identifier: GPL-3.0-or-later
// General number format: the standard float-to-text conversion with 15
// significant digits, used in files (with '.') and in the reference box
// (with the user's decimal separator).
//   50 -> "50", 0.5 -> "0.5", 1e9 -> "1000000000", 1e-5 -> "1E-5",
//   2.5e-7 -> "2.5E-7", 1e15 -> "1E15", -0.25 -> "-0.25"
// Fixed notation for magnitudes from 1E-4 up to, but not including, 1E15,
// judged on the value before its rounding to 15 digits.
#pragma once

#include <string>
#include <string_view>

// The longest text WriteGeneral produces with a one-byte separator is 22
// bytes ("-1.23456789012346E-308"); a buffer of this size always suffices
// for separators of up to 8 bytes.
inline constexpr std::size_t kGeneralTextCapacity = 32;

// Writes `value` in the general number format at `out` and returns the end.
// Rounds to the nearest 15-digit decimal, a tie (the binary value exactly
// halfway) away from zero; zero of either sign is "0". A value that would
// round beyond the largest double (1.797693134862316E308) is cut toward zero
// instead, so that every text written reads back as a number. Not-a-number
// and the infinities are "NaN", "Inf" and "-Inf".
char* WriteGeneral(char* out, double value, std::string_view decimalSeparator = ".");

std::string FormatGeneral(double value, const std::string& decimalSeparator = ".");
