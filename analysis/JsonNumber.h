// Numbers in JSON: the shortest text that reads back as the same double
// (std::to_chars' shortest form: 0.1 -> "0.1", 1e21 -> "1e+21",
// 2.5e-07 -> "2.5e-07"); a value that is not finite is null.
#pragma once

#include <optional>
#include <string>

std::string JsonNumber(double value);
inline std::string JsonNumber(std::optional<double> value) { return value ? JsonNumber(*value) : "null"; }

// A JSON string literal with quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& text);
