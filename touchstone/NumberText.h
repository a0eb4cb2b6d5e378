// General number format: the standard float-to-text conversion with 15
// significant digits, used in files (with '.') and in the reference box
// (with the user's decimal separator).
//   50 -> "50", 0.5 -> "0.5", 1e9 -> "1000000000", 1e-5 -> "1E-5",
//   2.5e-7 -> "2.5E-7", 1e15 -> "1E15", -0.25 -> "-0.25"
#pragma once

#include <string>

std::string FormatGeneral(double value, const std::string& decimalSeparator = ".");
