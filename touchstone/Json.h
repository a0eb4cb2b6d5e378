// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of every JSON text the program prints (quelvora --info --json,
// --markers --json and any later JSON output): numbers that read back exactly, and strings.
// Build JSON with these two functions, never with the general number format
// of files (15 digits) or with printf.
#pragma once

#include <optional>
#include <string>

// The shortest text that reads back as exactly the same double (std::to_chars
// without a precision), 17 significant digits at most: fixed notation for
// magnitudes from 1e-4 up to below 1e16, scientific outside, so a large
// exponent never becomes a long integer:
//   50 -> 50, 0.1 -> 0.1, -4.9999999999999996e-05 -> -4.9999999999999996e-05,
//   1e15 -> 1000000000000000, 1e21 -> 1e+21, 2.5e-7 -> 2.5e-07, -0.0 -> -0.
// JSON has no infinity and no NaN: such a value is null.
std::string JsonNumber(double value);
// Nothing (a missing value) is null too.
inline std::string JsonNumber(std::optional<double> value) { return value ? JsonNumber(*value) : "null"; }

// A JSON string: quotes, backslashes and control characters escaped
// ("a \"b\"", "\n" -> "\\n", byte 1 -> "\\u0001"); other bytes as they are.
std::string JsonString(const std::string& text);
