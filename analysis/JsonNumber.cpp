/*
 * Turns doubles and strings into JSON text. JsonNumber writes the shortest round-trip form, or
 * null for a non-finite value. JsonString adds quotes and escapes the characters JSON cannot hold
 * raw.
 */
#include "analysis/JsonNumber.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  // 32 bytes hold the longest shortest-form double.
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      default:
        // The cast matters because char may be signed. Bytes of 0x80 and above pass through
        // unchanged, so UTF-8 text stays as it is.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          quoted += escaped;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}
