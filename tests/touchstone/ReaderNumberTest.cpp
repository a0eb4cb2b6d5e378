// Numbers in files: '.' as the decimal separator whatever the locale, the
// whole token must be a number, no inf, nan or hexadecimal.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "touchstone/Reader.h"

namespace {

TEST(ReaderNumberTest, ParseFileNumberAcceptsDecimalNumbersOnly) {
  const struct {
    const char* Token;
    double Value;
  } accepted[] = {
      {"5", 5},        {"-5", -5},        {"+5", 5},          {".5", 0.5},     {"5.", 5},
      {"-.5", -0.5},   {"+.5", 0.5},      {"007", 7},         {"1e5", 1e5},    {"1E+5", 1e5},
      {"1e-5", 1e-5},  {"-2.5E-07", -2.5e-7}, {"1.5e308", 1.5e308}, {"1e-400", 0}, {"-1e-400", 0},
      {"0e99999", 0},  {"123456789012345678", 123456789012345678.0}, {"0.1", 0.1},
  };
  for (const auto& c : accepted) {
    double value = -1;
    EXPECT_TRUE(ParseFileNumber(c.Token, value)) << c.Token;
    EXPECT_EQ(c.Value, value) << c.Token;
  }
  double subnormal = 0;
  EXPECT_TRUE(ParseFileNumber("4e-320", subnormal));
  EXPECT_GT(subnormal, 0);

  const char* rejected[] = {"",     ".",     "-",     "+",   "e5",    "inf",       "-inf",  "INF",
                            "nan",  "0x10",  ",5",    "1,5", "1.2.3", "-1.#IND00", "1e999", "-1e999",
                            "1e",   "1e+",   "1e-",   "--5", "+-5",   "-+5",       "5d3",   "1 2",
                            "1\r",  " 1",    "1 ",    "1e5.5", "5-"};
  for (const char* token : rejected) {
    double value = 42;
    EXPECT_FALSE(ParseFileNumber(token, value)) << token;
    EXPECT_EQ(42, value) << token;
  }
}

TEST(ReaderNumberTest, ParseFileNumberIgnoresACommaLocale) {
  // Only takes effect where the locale is installed; the point must work either way.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  double value = 0;
  EXPECT_TRUE(ParseFileNumber("0.25", value));
  EXPECT_EQ(0.25, value);
  EXPECT_FALSE(ParseFileNumber("0,25", value));
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(ReaderNumberTest, ParseLeadingNumberTakesTheNumberAtTheFront) {
  const struct {
    const char* Token;
    double Value;
  } cases[] = {
      {"50", 50},    {"50ohm", 50},  {"-25", -25},  {"+75", 75},  {"1.5.3", 1.5}, {".5x", 0.5},
      {"1e", 1},     {"2e+", 2},     {"1e2ohm", 100}, {"abc", 0}, {"", 0},        {"-", 0},
      {"inf", 0},    {"nan", 0},     {"1e999", 0},  {"0x10", 0},  {",5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Value, ParseLeadingNumber(c.Token)) << c.Token;
}

}  // namespace
