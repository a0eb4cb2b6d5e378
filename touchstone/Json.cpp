// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  // Both notations give the fewest digits that read back as the value; the
  // magnitude picks one, so 1.2345678901234568e+20 never becomes the
  // 21-digit integer 123456789012345683968 (which to_chars' own choice of
  // the shorter text would write).
  const double magnitude = std::fabs(value);
  const bool fixed = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
  char text[40];  // longest: "-0.00012345678901234567", "-2.2250738585072014e-308"
  const std::to_chars_result result = std::to_chars(
      text, text + sizeof text, value, fixed ? std::chars_format::fixed : std::chars_format::scientific);
  return std::string(text, result.ptr);
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}
