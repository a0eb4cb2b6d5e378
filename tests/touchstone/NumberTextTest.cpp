#include <gtest/gtest.h>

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
      {999999999999999.9, "1E15"},  // rounding to 15 digits carries into the exponent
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

TEST(NumberTextTest, FormatGeneralUsesTheGivenDecimalSeparator) {
  EXPECT_EQ("0,5", FormatGeneral(0.5, ","));
  EXPECT_EQ("-123,456", FormatGeneral(-123.456, ","));
  EXPECT_EQ("2,5E-7", FormatGeneral(2.5e-7, ","));
  EXPECT_EQ("50", FormatGeneral(50, ","));
}

}  // namespace
