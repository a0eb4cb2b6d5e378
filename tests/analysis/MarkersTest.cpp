#include "analysis/Markers.h"

#include <cmath>
#include <numbers>

#include "TestSupport.h"
#include "touchstone/Json.h"
#include "touchstone/Load.h"

namespace {

TEST(JsonNumberTest, ShortestTextThatReadsBack) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0.1, "0.1"}, {50, "50"}, {-0.25, "-0.25"}, {1e21, "1e+21"}, {2.5e-9, "2.5e-09"},
      {1.0 / 3, "0.3333333333333333"}, {0.0, "0"}, {NAN, "null"}, {INFINITY, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Text, JsonNumber(c.Value)) << c.Value;
  for (double value : {1.0 / 3, 2.0 / 3 * 1e-300, 123456.789e200, 4.7746482927568598e-08})
    EXPECT_EQ(value, std::stod(JsonNumber(value)));
  EXPECT_EQ("null", JsonNumber(std::optional<double>()));
  EXPECT_EQ("\"a\\\"b\\\\c\\n\\u0001\"", JsonString("a\"b\\c\n\x01"));
}

class MarkersFixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LoadStatus::kLoaded, LoadTouchstoneFile(FixturePath("analysis_markers.s2p"), network).Status);
    const std::size_t all[] = {0, 1, 2, 3};
    traces = TracesByIndex(network, all);
    delays = GroupDelays(traces);
  }
  CTouchstone network;
  std::vector<CAnalysisTrace> traces;
  std::vector<std::vector<double>> delays;
};

TEST_F(MarkersFixtureTest, ValuesAtSamplesBetweenThemAndOutside) {
  const double frequencies[] = {200, 150, 300, 400};
  const std::vector<CMarkerRow> rows = MarkerTable(traces, delays, frequencies);
  ASSERT_EQ(4u, rows.size());
  // S11 at 200 MHz: Γ = 0.5j at 75 ohms is 45 + j60, an inductance of 60 / ω.
  const CMarkerValues& s11 = rows[0].Traces[0];
  EXPECT_TRUE(s11.Reflection);
  EXPECT_NEAR(45, *s11.ZRe, 1e-12);
  EXPECT_NEAR(60, *s11.ZIm, 1e-12);
  EXPECT_CLOSE(60 / (2 * std::numbers::pi * 2e8), *s11.Inductance);
  EXPECT_FALSE(s11.Capacitance);
  EXPECT_CLOSE(3.0, *s11.Vswr);
  EXPECT_CLOSE(20 * std::log10(2.0), *s11.ReturnLoss);
  EXPECT_CLOSE(90.0, *s11.Angle);
  // S21 is a 2.5 ns delay at every sample and between them.
  for (int m : {0, 1, 2}) EXPECT_NEAR(2.5e-9, *rows[m].Traces[1].GroupDelay, 1e-20) << m;
  EXPECT_FALSE(rows[0].Traces[1].Reflection);
  EXPECT_FALSE(rows[0].Traces[1].ZRe);
  // 150 MHz: S11 halfway between 0.2 and 0.5j.
  EXPECT_CLOSE(0.1, *rows[1].Traces[0].Re);
  EXPECT_CLOSE(0.25, *rows[1].Traces[0].Im);
  // 300 MHz: 45 - j60 is a capacitance.
  EXPECT_CLOSE(1 / (2 * std::numbers::pi * 3e8 * 60), *rows[2].Traces[0].Capacitance);
  // S22 = 0: a matched port has a VSWR of 1 and no return loss.
  EXPECT_EQ(1.0, *rows[0].Traces[3].Vswr);
  EXPECT_FALSE(rows[0].Traces[3].ReturnLoss);
  EXPECT_FALSE(rows[0].Traces[3].Db);
  // 400 MHz lies outside the sweep: nothing.
  for (const CMarkerValues& v : rows[3].Traces) {
    EXPECT_FALSE(v.Re);
    EXPECT_FALSE(v.GroupDelay);
    EXPECT_FALSE(v.Vswr);
  }
}

TEST_F(MarkersFixtureTest, JsonAsTheFixtureHoldsIt) {
  const double frequencies[] = {200, 150, 400};
  const std::vector<CMarkerRow> rows = MarkerTable(traces, delays, frequencies);
  EXPECT_EQ(ReadFixture("analysis_markers.json"), MarkersJson("analysis_markers.s2p", "MHz", 75, rows));
}

TEST_F(MarkersFixtureTest, TextTableHasAHeaderAndALinePerMarkerAndTrace) {
  const double frequencies[] = {200, 400};
  const std::string text = MarkersText("MHz", MarkerTable(traces, delays, frequencies));
  EXPECT_EQ(9, std::count(text.begin(), text.end(), '\n'));
  EXPECT_NE(std::string::npos, text.find("Frequency (MHz)"));
  EXPECT_NE(std::string::npos, text.find("4.77465e-08"));  // S11's inductance at 200 MHz
}

}  // namespace
