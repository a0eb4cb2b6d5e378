// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "touchstone/NumberText.h"

namespace {

TEST(NumberTextTest, FormatGeneralWritesFifteenDigitsInShortestForm) {
  const struct {
    double Value;
    const char* Expected;
  } cases[] = {
      {50, "50"},
      {0.5, "0.5"},
      {1e9, "1000000000"},
      {1e-5, "1E-5"},
      {-1e-5, "-1E-5"},
      {2.5e-7, "2.5E-7"},
      {1e15, "1E15"},
      {1e100, "1E100"},
      {-0.25, "-0.25"},
      {0.1 + 0.2, "0.3"},  // 0.30000000000000004 has 17 digits
      {123456789012345678.0, "1.23456789012346E17"},
      {0.0001, "0.0001"},    // the smallest magnitude in fixed notation
      {0.00012345, "0.00012345"},
      {0.00009999, "9.999E-5"},
      {999999999999999.0, "999999999999999"},  // the largest in fixed notation
      {999999999999999.9, "1000000000000000"},  // below 1E15: fixed, though its digits round up
      {1234567.125, "1234567.125"},
      {100, "100"},
      {0, "0"},
      {-0.0, "0"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {-180, "-180"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Expected, FormatGeneral(c.Value)) << c.Expected;
}

// Only a value exactly halfway between two 15-digit decimals is a tie; it
// goes away from zero. Values a hair off the half go to the nearer side.
TEST(NumberTextTest, FormatGeneralRoundsTiesAwayFromZero) {
  const struct {
    double Value;
    const char* Expected;
  } cases[] = {
      {1000000000000005.0, "1.00000000000001E15"},    // 16 digits, exact, ends in 5
      {1000000000000015.0, "1.00000000000002E15"},    // to even would agree here
      {-1000000000000005.0, "-1.00000000000001E15"},
      {10000000000000050.0, "1.00000000000001E16"},   // 5000000000000025 * 2
      {999999999999999.5, "1000000000000000"},        // the tie carries; still below 1E15
      {99999999999999.25, "99999999999999.3"},        // 0.25 steps: exact ties in the fraction
      {99999999999999.75, "99999999999999.8"},
      {12345678901234.25, "12345678901234.3"},
      {0.1234567890123455, "0.123456789012345"},       // not exact in binary: below the half
      {1000000000000004.0, "1E15"},
      {1000000000000006.0, "1.00000000000001E15"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Expected, FormatGeneral(c.Value)) << c.Expected;
}

// Fixed or scientific is decided on the value's magnitude, not on its
// 15-digit rounding: values just below a border round onto it but keep the
// notation of their own side.
TEST(NumberTextTest, FormatGeneralChoosesTheNotationOnTheValueNotOnItsRounding) {
  const struct {
    double Value;
    const char* Expected;
  } cases[] = {
      {9.999999999999999e-5, "1E-4"},  // below 1E-4: scientific
      {-9.999999999999999e-5, "-1E-4"},
      {9.99999999999999999e-5, "0.0001"},  // this literal is the double nearest 1E-4
      {0.0001, "0.0001"},
      {999999999999999.5, "1000000000000000"},  // below 1E15: fixed
      {-999999999999999.9, "-1000000000000000"},
      {1e15, "1E15"},
      {1.0000000000000001e15, "1E15"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.Expected, FormatGeneral(c.Value)) << c.Expected;
    // Both texts read back as the value's nearest 15-digit decimal.
    char nearest[32];
    std::snprintf(nearest, sizeof nearest, "%.14e", c.Value);
    EXPECT_EQ(std::strtod(nearest, nullptr), std::strtod(FormatGeneral(c.Value).c_str(), nullptr));
  }
}

// What must still read back: the extremes of the double range and the
// values that are not numbers.
TEST(NumberTextTest, FormatGeneralAtTheEndsOfTheRange) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ("1.79769313486231E308", FormatGeneral(std::numeric_limits<double>::max()));
  EXPECT_EQ("-1.79769313486231E308", FormatGeneral(-std::numeric_limits<double>::max()));
  EXPECT_EQ("1.79769313486231E308", FormatGeneral(1.797693134862315e308));
  EXPECT_EQ("1.79769313486231E308", FormatGeneral(1.79769313486231e308));
  EXPECT_EQ("2.2250738585072E-308", FormatGeneral(std::numeric_limits<double>::min()));
  EXPECT_EQ("4.94065645841247E-324", FormatGeneral(std::numeric_limits<double>::denorm_min()));
  EXPECT_EQ("NaN", FormatGeneral(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ("Inf", FormatGeneral(inf));
  EXPECT_EQ("-Inf", FormatGeneral(-inf));
}

TEST(NumberTextTest, FormatGeneralUsesTheGivenDecimalSeparator) {
  EXPECT_EQ("0,5", FormatGeneral(0.5, ","));
  EXPECT_EQ("-123,456", FormatGeneral(-123.456, ","));
  EXPECT_EQ("2,5E-7", FormatGeneral(2.5e-7, ","));
  EXPECT_EQ("50", FormatGeneral(50, ","));
}

}  // namespace
