// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by every test: fixture paths and near-equality checks.
#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Path of a fixture file below tests/fixtures.
inline std::string FixturePath(const std::string& name) {
  return std::string(QUELVORA_FIXTURES) + "/" + name;
}

// The bytes of a fixture file.
inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Relative closeness for values computed through log/pow/trig.
#define EXPECT_CLOSE(expected, actual) \
  EXPECT_NEAR((expected), (actual), 1e-12 * (1.0 + std::abs(expected)))

// A CSV table against the expected one: the same lines and fields, numbers
// within a relative 1e-9 (the last digits of a logarithm or an angle may
// differ from an independent computation), empty fields and texts equal.
inline void ExpectCsvClose(const std::string& expected, const std::string& actual) {
  const auto split = [](const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
  };
  const auto number = [](const std::string& field, double& value) {
    char* end = nullptr;
    value = std::strtod(field.c_str(), &end);
    return !field.empty() && end == field.c_str() + field.size();
  };
  const std::vector<std::string> want = split(expected, '\n'), got = split(actual, '\n');
  ASSERT_EQ(want.size(), got.size()) << actual;
  for (std::size_t line = 0; line < want.size(); ++line) {
    const std::vector<std::string> a = split(want[line], ','), b = split(got[line], ',');
    ASSERT_EQ(a.size(), b.size()) << "line " << line + 1 << ": " << got[line];
    for (std::size_t i = 0; i < a.size(); ++i) {
      double x = 0, y = 0;
      if (number(a[i], x) && number(b[i], y))
        EXPECT_NEAR(x, y, 1e-9 * std::abs(x) + 1e-25) << "line " << line + 1 << " field " << i + 1;
      else
        EXPECT_EQ(a[i], b[i]) << "line " << line + 1 << " field " << i + 1;
    }
  }
}
