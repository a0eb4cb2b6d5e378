// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by every test: fixture paths and near-equality checks.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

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
