// SPDX-License-Identifier: GPL-3.0-or-later
#include "timedomain/TimeTable.h"

#include <limits>
#include <sstream>

#include "TestSupport.h"

namespace {

// The inner braces give the curve's time step and then its values, so a test can state a column in
// one expression.
CTimeDomainColumn Column(const char* name, double step, std::vector<double> values) {
  return {name, {step, std::move(values)}};
}

// Every header starts with the time column in ns; the response kind only changes the word after
// each trace name: "impulse", "step" or "impedance (ohm)".
TEST(TimeTable, HeadersOfTheThreeResponses) {
  const std::vector<CTimeDomainColumn> columns = {Column("S11", 1e-9, {}), Column("S21", 1e-9, {})};
  EXPECT_EQ(TimeDomainTableHeader(columns, TimeDomainResponse::kImpulse), "Time (ns),S11 impulse,S21 impulse\n");
  EXPECT_EQ(TimeDomainTableHeader(columns, TimeDomainResponse::kStep), "Time (ns),S11 step,S21 step\n");
  EXPECT_EQ(TimeDomainTableHeader({columns[0]}, TimeDomainResponse::kImpedance), "Time (ns),S11 impedance (ohm)\n");
}

// Time in ns in the general format, no value (NaN, or past a column's end)
// as an empty field, rows cut after the time limit.
TEST(TimeTable, RowsWithEmptyFieldsAndTimeLimit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // S22 has two samples against S11's four, so the rows at 0.5 and 0.75 ns leave S22 empty; S11's
  // NaN at 0.5 ns is empty too, 1e-7 shows the general format's capital exponent, and 1/3 shows
  // its 15 significant digits.
  const std::vector<CTimeDomainColumn> columns = {Column("S11", 0.25e-9, {50, 62.5, nan, 1e-7}),
                                                  Column("S22", 0.25e-9, {49.5, 1.0 / 3.0})};
  std::ostringstream all, cut;
  ASSERT_TRUE(WriteTimeDomainTable(columns, TimeDomainResponse::kImpedance, all));
  EXPECT_EQ(all.str(),
            "Time (ns),S11 impedance (ohm),S22 impedance (ohm)\n"
            "0,50,49.5\n"
            "0.25,62.5,0.333333333333333\n"
            "0.5,,\n"
            "0.75,1E-7,\n");
  // With a limit of 0.5 the row at exactly 0.5 ns is still written and only the 0.75 ns row is
  // dropped, so the limit is inclusive.
  ASSERT_TRUE(WriteTimeDomainTable(columns, TimeDomainResponse::kImpedance, cut, 0.5));
  EXPECT_EQ(cut.str(),
            "Time (ns),S11 impedance (ohm),S22 impedance (ohm)\n"
            "0,50,49.5\n"
            "0.25,62.5,0.333333333333333\n"
            "0.5,,\n");
}

TEST(TimeTable, ColumnsMustShareTheTimeStep) {
  // Steps that differ by a relative 1e-12 count as equal and give an empty message; a 10%
  // difference gives a message that names the odd column first and the first column second.
  EXPECT_EQ(CheckCommonTimeStep({Column("S11", 1e-9, {}), Column("S21", 1e-9 * (1 + 1e-12), {})}), "");
  EXPECT_EQ(CheckCommonTimeStep({Column("S11", 1e-9, {}), Column("S21", 1.1e-9, {})}),
            "S21 has a different frequency list from S11, so its time steps differ: write them to separate tables");
}

}  // namespace
