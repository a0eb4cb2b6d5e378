// SPDX-License-Identifier: GPL-3.0-or-later
// Number patterns of the axis labels and readouts, in a point locale and a
// comma locale (decimal ",", thousands "." or a non-breaking space).
#include <limits>
#include <string>

#include "TestSupport.h"
#include "graph/NumberFormat.h"

namespace {

const CNumberLocale kPoint{".", ","};
const CNumberLocale kComma{",", "."};
const CNumberLocale kCommaSpace{",", "\u00a0"};

struct Case {
  double v;
  const char* point;  // in the point locale
  const char* comma;  // in the comma locale with "." grouping
};

TEST(FormatAxisLabel, Rows) {
  const Case cases[] = {
      {0, "0", "0"},
      {0.25, "0.25", "0,25"},
      {-2.5, "-2.5", "-2,5"},
      {25, "25 ", "25 "},
      {1000, "1,000 ", "1.000 "},  // strict: 1000 is row 5
      {-1000, "-1,000 ", "-1.000 "},
      {2500, "2.5E+3 ", "2,5E+3 "},
      {0.0005, "5E-4 ", "5E-4 "},
      {0.001, "0.001", "0,001"},  // strict: 0.001 is row 3
      {-0.0012345, "-0.001", "-0,001"},
      {0.9995, "1", "1"},         // rounds up into the next row's shape
      {5.678, "5.68", "5,68"},
      {9.999, "10", "10"},
      {-1.6, "-1.6", "-1,6"},
      {999.7, "1,000 ", "1.000 "},    // carry into a new group
      {999.4, "999 ", "999 "},
      {12.5, "13 ", "13 "},           // half away from zero
      {-12.5, "-13 ", "-13 "},
      {1234567, "1.23E+6 ", "1,23E+6 "},
      {9.999e5, "1E+6 ", "1E+6 "},     // carry in the mantissa moves the exponent
      {-2.345e-7, "-2.35E-7 ", "-2,35E-7 "},
      {1e300, "1E+300 ", "1E+300 "},
      {0.15, "0.15", "0,15"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.point, FormatAxisLabel(c.v, kPoint)) << c.v;
    EXPECT_EQ(c.comma, FormatAxisLabel(c.v, kComma)) << c.v;
  }
}

TEST(FormatReadout, Rows) {
  const Case cases[] = {
      {0, "0", "0"},
      {2.4, "2.4", "2,4"},
      {-99.5, "-99.5", "-99,5"},
      {150, "150 ", "150 "},
      {2000000, "2E+6 ", "2E+6 "},
      {1000000, "1,000,000 ", "1.000.000 "},  // strict: row 4
      {0.001, "0.001", "0,001"},
      {0.00099, "9.9E-4 ", "9,9E-4 "},
      {0.12345, "0.123", "0,123"},
      {0.0015, "0.002", "0,002"},  // the shortest form of 0.0015 ends in 5: rounds up
      {99.9996, "100", "100"},
      {-123456.5, "-123,457 ", "-123.457 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.point, FormatReadout(c.v, kPoint)) << c.v;
    EXPECT_EQ(c.comma, FormatReadout(c.v, kComma)) << c.v;
  }
  EXPECT_EQ("1\u00a0000\u00a0000 ", FormatReadout(1000000, kCommaSpace));
  EXPECT_EQ("-3,25", FormatReadout(-3.25, kCommaSpace));
}

TEST(FormatXAxisLabel, ScientificWithoutPlus) {
  const Case cases[] = {
      {0, "0E0", "0E0"},
      {1.2, "1.2E0", "1,2E0"},
      {2.4, "2.4E0", "2,4E0"},
      {6, "6E0", "6E0"},
      {0.05, "5E-2", "5E-2"},
      {1500000000, "1.5E9", "1,5E9"},
      {-0.25, "-2.5E-1", "-2,5E-1"},
      {9.96, "1E1", "1E1"},
      {0.125, "1.3E-1", "1,3E-1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.point, FormatXAxisLabel(c.v, kPoint)) << c.v;
    EXPECT_EQ(c.comma, FormatXAxisLabel(c.v, kComma)) << c.v;
  }
}

TEST(NumberFormat, NonFiniteValuesHaveAText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ("NAN", FormatReadout(nan, kPoint));
  EXPECT_EQ("INF", FormatAxisLabel(inf, kPoint));
  EXPECT_EQ("-INF", FormatXAxisLabel(-inf, kPoint));
}

}  // namespace
