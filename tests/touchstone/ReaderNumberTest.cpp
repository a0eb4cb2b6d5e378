// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in files: '.' as the decimal separator whatever the locale, the
// whole token must be a number (or NaN, Inf, Infinity), no hexadecimal.
#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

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
      {"0e99999", 0},  {"1e0000000005", 1e5}, {"-1e-99999999999", 0}, {"1e-2147483649", 0},  {"123456789012345678", 123456789012345678.0}, {"0.1", 0.1},
  };
  for (const auto& c : accepted) {
    double value = -1;
    EXPECT_TRUE(ParseFileNumber(c.Token, value)) << c.Token;
    EXPECT_EQ(c.Value, value) << c.Token;
  }
  double subnormal = 0;
  EXPECT_TRUE(ParseFileNumber("4e-320", subnormal));
  EXPECT_GT(subnormal, 0);

  const char* rejected[] = {"",     ".",     "-",     "+",   "e5",    "in",        "infinit", "infx",
                            "nanx", "+-inf", "--nan", "1inf", "1.#INF", "-nan(ind)", "n", "inf1",
                            "0x10",  ",5",    "1,5", "1.2.3", "-1.#IND00", "1e999", "-1e999",
                            "1e",   "1e+",   "1e-",   "--5", "+-5",   "-+5",       "5d3",   "1 2",
                            "1\r",  " 1",    "1 ",    "1e5.5", "5-",
                            "1e99999999999", "1e2147483648"};
  for (const char* token : rejected) {
    double value = 42;
    EXPECT_FALSE(ParseFileNumber(token, value)) << token;
    EXPECT_EQ(42, value) << token;
  }
}

// What the writer writes for values that are not finite numbers reads back:
// any letter case, an optional sign.
TEST(ReaderNumberTest, ParseFileNumberAcceptsNaNAndInfinities) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* Token;
    double Value;  // 0 stands for NaN
  } cases[] = {
      {"NaN", 0},     {"nan", 0},        {"-NAN", 0},    {"+nan", 0},       {"Inf", inf},
      {"inf", inf},   {"-Inf", -inf},    {"+INF", inf},  {"Infinity", inf}, {"-infinity", -inf},
      {"INFINITY", inf},
  };
  for (const auto& c : cases) {
    double value = 42;
    ASSERT_TRUE(ParseFileNumber(c.Token, value)) << c.Token;
    if (c.Value == 0) EXPECT_TRUE(std::isnan(value)) << c.Token;
    else EXPECT_EQ(c.Value, value) << c.Token;
  }
}

TEST(ReaderNumberTest, ADataLineWithNaNAndInfinitiesReadsBack) {
  CTouchstone network;
  const CReadResult result = LoadNetwork("# GHz S RI R 50\n1 NaN -Inf\n2 Infinity 0.5\n", network);
  ASSERT_EQ(ReadStatus::kComplete, result.Status) << result.Message;
  ASSERT_EQ(1u, network.Traces.size());
  ASSERT_EQ(2u, network.Traces[0].size());
  EXPECT_TRUE(std::isnan(network.Traces[0][0].ValueA));
  EXPECT_EQ(-std::numeric_limits<double>::infinity(), network.Traces[0][0].ValueB);
  EXPECT_EQ(std::numeric_limits<double>::infinity(), network.Traces[0][1].ValueA);
}

// The reader takes a shortcut for short numbers; it must give the very same
// double as the general conversion, bit for bit, across digit counts and
// exponents on both sides of the shortcut's limits (2^53, 10^22, 19 digits).
TEST(ReaderNumberTest, ParseFileNumberMatchesFromCharsBitForBit) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> digitCount(1, 22);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-40, 40);
  std::uniform_int_distribution<int> shape(0, 5);
  int checked = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string digits;
    for (int n = digitCount(random); n > 0; --n) digits.push_back(static_cast<char>('0' + digit(random)));
    std::string token = shape(random) == 0 ? "-" : "";
    // Digits with a point somewhere (or none), then maybe an exponent.
    const auto point = std::uniform_int_distribution<std::size_t>(0, digits.size())(random);
    token.append(digits, 0, point);
    if (point < digits.size()) token.append(1, '.').append(digits, point);
    if (shape(random) < 3) token.append(1, 'e').append(std::to_string(exponent(random)));
    double expected = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), expected);
    double value = 0;
    if (result.ec != std::errc() || result.ptr != token.data() + token.size()) continue;
    ASSERT_TRUE(ParseFileNumber(token, value)) << token;
    ASSERT_EQ(0, std::memcmp(&expected, &value, sizeof value)) << token << " " << expected << " " << value;
    ++checked;
  }
  EXPECT_GT(checked, 150000);
  // The edges of the shortcut.
  const char* edges[] = {"9007199254740992",  "9007199254740993", "9007199254740993e-22", "1e22", "1e23",
                         "4.9406564584124654e-324", "1.7976931348623157e308", "0.1", "0.3", "-0",
                         "1234567890123456789", "12345678901234567890", "8.98846567431158e307"};
  for (const char* token : edges) {
    double expected = 0;
    double value = 1;
    std::from_chars(token, token + std::strlen(token), expected);
    ASSERT_TRUE(ParseFileNumber(token, value)) << token;
    EXPECT_EQ(0, std::memcmp(&expected, &value, sizeof value)) << token;
  }
}

// Inside a file a number is followed by more text on its line (a blank,
// the next number, a comment), which the reader may look at eight bytes at
// a time: every digit count from 1 to 21 on either side of the point, with
// each kind of text after it, reads as the general conversion reads it.
TEST(ReaderNumberTest, NumbersFollowedByTextReadAsFromCharsReadsThem) {
  const std::string digits = "918273645546372819012";
  // Each line holds the frequency and the two parts; the token is the real
  // part when more numbers follow it, the imaginary part when the line ends.
  const struct {
    const char* Tail;
    bool Last;
  } after[] = {{" 7", false}, {"\t1234567890", false}, {"e5 1", false}, {"!12345678", true}, {"\r", true}};
  std::string file = "# Hz S RI R 50\n";
  std::vector<std::pair<double, bool>> expected;
  for (std::size_t whole = 0; whole <= digits.size(); ++whole) {
    for (std::size_t fraction = 0; whole + fraction <= digits.size(); ++fraction) {
      if (whole + fraction == 0) continue;
      std::string token = digits.substr(0, whole);
      if (fraction > 0) token += "." + digits.substr(whole, fraction);
      for (const auto& [tail, last] : after) {
        const std::string text = token + tail;
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);  // "1e5 1": the "e5" is read too
        expected.emplace_back(value, last);
        file += std::to_string(expected.size()) + (last ? " 0 " : " ") + text + "\n";
      }
    }
  }
  CTouchstone network;
  const CReadResult result = LoadNetwork(file, network);
  ASSERT_EQ(ReadStatus::kComplete, result.Status) << result.Message;
  ASSERT_EQ(expected.size(), network.Traces.at(0).size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& sample = network.Traces[0][i];
    const double value = expected[i].second ? sample.ValueB : sample.ValueA;
    ASSERT_EQ(0, std::memcmp(&expected[i].first, &value, sizeof value)) << "line " << i + 2;
  }
}

TEST(ReaderNumberTest, ParseFileNumberIgnoresACommaLocale) {
  // `make` installs and generates de_DE.UTF-8; elsewhere the test says it
  // cannot run rather than pass without testing anything.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (make deps generates it)";
  }
  ASSERT_STREQ(",", std::localeconv()->decimal_point);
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
      {"inf", 0},    {"nan", 0},     {"-Infinity", 0}, {"1e999", 0},  {"0x10", 0},  {",5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Value, ParseLeadingNumber(c.Token)) << c.Token;
}

}  // namespace
