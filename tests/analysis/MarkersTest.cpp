// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Markers.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "TestSupport.h"
#include "touchstone/Json.h"
#include "touchstone/Load.h"

namespace {

// The shortest text that reads back to the same double, with a two-digit signed exponent when one
// is needed. NaN and infinities become null, as JSON has no such numbers.
TEST(JsonNumberTest, ShortestTextThatReadsBack) {
  const struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0.1, "0.1"}, {50, "50"}, {-0.25, "-0.25"}, {1e21, "1e+21"}, {2.5e-9, "2.5e-09"},
      {1.0 / 3, "0.3333333333333333"}, {0.0, "0"}, {NAN, "null"}, {INFINITY, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Text, JsonNumber(c.Value)) << c.Value;
  // These values need up to 17 significant digits; each must read back exactly.
  for (double value : {1.0 / 3, 2.0 / 3 * 1e-300, 123456.789e200, 4.7746482927568598e-08})
    EXPECT_EQ(value, std::stod(JsonNumber(value)));
  EXPECT_EQ("null", JsonNumber(std::optional<double>()));
  EXPECT_EQ("\"a\\\"b\\\\c\\n\\u0001\"", JsonString("a\"b\\c\n\x01"));
}

class MarkersFixtureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's frequencies are in MHz; ASSERT in SetUp ends the test when loading fails.
    ASSERT_EQ(LoadStatus::kLoaded, LoadTouchstoneFile(FixturePath("analysis_markers.s2p"), network).Status);
    const std::size_t all[] = {0, 1, 2, 3};
    traces = TracesByIndex(network, all);
  }
  CTouchstone network;
  std::vector<CAnalysisTrace> traces;
};

// Markers fall at samples (200, 300), between samples (150) and past the sweep (400). One
// CMarkerRow per marker frequency holds one CMarkerValues per trace, in trace order.
TEST_F(MarkersFixtureTest, ValuesAtSamplesBetweenThemAndOutside) {
  const double frequencies[] = {200, 150, 300, 400};
  const std::vector<CMarkerRow> rows = MarkerTable(traces, frequencies);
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
  // S21 is a transmission trace, so it gets no reflection values such as impedance.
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
  const std::vector<CMarkerRow> rows = MarkerTable(traces, frequencies);
  // The JSON must match the stored fixture byte for byte.
  EXPECT_EQ(ReadFixture("analysis_markers.json"), MarkersJson("analysis_markers.s2p", "MHz", 75, rows));
}

TEST_F(MarkersFixtureTest, TextTableHasAHeaderAndALinePerMarkerAndTrace) {
  const double frequencies[] = {200, 400};
  const std::string text = MarkersText("MHz", MarkerTable(traces, frequencies));
  // One header line plus a line for each of 2 markers × 4 traces gives 9 line feeds.
  EXPECT_EQ(9, std::count(text.begin(), text.end(), '\n'));
  EXPECT_NE(std::string::npos, text.find("Frequency (MHz)"));
  EXPECT_NE(std::string::npos, text.find("4.77465e-08"));  // S11's inductance at 200 MHz
}

}  // namespace

namespace {

// A long sweep with wraps and a gap: the table read round each marker is
// the table of the whole traces.
TEST(MarkerTableOfNetworkTest, ReadsOnlyRoundTheMarkersWithTheSameResult) {
  // 200 points, with steps made uneven by the 0.001·(i % 3) offset. The phase, -37·i·(t + 1)
  // folded into [-180, 180] by remainder, wraps often. The NaN at trace 1, sample 50 (1.502)
  // leaves a gap that markers 1.5 and 1.505 touch. The last sample is at 2.991, so 2.992 and 3.5
  // lie past the sweep. The traces are chosen out of order (3, 0, 1).
  CTouchstone network;
  network.DataFormat = kFormatMA;
  network.Traces.assign(4, CTrace{});
  for (int i = 0; i < 200; ++i) {
    network.Frequencies.push_back({1.0 + 0.01 * i + 0.001 * (i % 3)});
    for (int t = 0; t < 4; ++t) network.Traces[t].push_back({0.5 + 0.001 * i, std::remainder(-37.0 * i * (t + 1), 360.0)});
  }
  network.Traces[1][50].ValueA = NAN;
  const std::size_t chosen[] = {3, 0, 1};
  const double frequencies[] = {0.5, 1.0, 1.005, 1.0137, 1.49, 1.5, 1.505, 2.5, 2.991, 2.992, 3.5};
  const std::vector<CMarkerRow> whole = MarkerTable(TracesByIndex(network, chosen), frequencies);
  const std::vector<CMarkerRow> local = MarkerTableOfNetwork(network, chosen, frequencies);
  // Both empty, or both present and within a relative 1e-9.
  const auto close = [](std::optional<double> a, std::optional<double> b) {
    return a.has_value() == b.has_value() && (!a || std::abs(*a - *b) <= 1e-9 * (1 + std::abs(*a)));
  };
  ASSERT_EQ(whole.size(), local.size());
  for (std::size_t m = 0; m < whole.size(); ++m) {
    ASSERT_EQ(3u, local[m].Traces.size());
    for (std::size_t t = 0; t < 3; ++t) {
      SCOPED_TRACE(testing::Message() << frequencies[m] << " " << whole[m].Traces[t].Trace);
      const CMarkerValues &a = whole[m].Traces[t], &b = local[m].Traces[t];
      EXPECT_EQ(a.Trace, b.Trace);
      EXPECT_TRUE(close(a.Re, b.Re));
      EXPECT_TRUE(close(a.Im, b.Im));
      EXPECT_TRUE(close(a.GroupDelay, b.GroupDelay));
      EXPECT_TRUE(close(a.ZRe, b.ZRe));
      EXPECT_TRUE(close(a.Vswr, b.Vswr));
    }
  }
}

}  // namespace

namespace {

// The difference is compared minus network, in dB and degrees, with the angle folded into (-180,
// 180]. For example, 170 - (-170) = 340 becomes -20, and -180 becomes 180. A missing value on
// either side leaves that field empty.
TEST(MarkerDifferenceTest, DbAndWrappedAngleOrNothingWhereASideHasNoValue) {
  const struct {
    std::optional<double> Db, Angle;            // compared
    std::optional<double> NetworkDb, NetworkAngle;
    std::optional<double> DeltaDb, DeltaAngle;
  } cases[] = {
      {-6, 170, 0, -170, -6, -20},     // 340 wraps to -20
      {-6, -170, 0, 170, -6, 20},      // -340 wraps to 20
      {3, 90, 1, -90, 2, 180},         // 180 stays
      {3, -90, 1, 90, 2, 180},         // -180 becomes 180
      {0, 180, 0, -180, 0, 0},         // 360 is 0
      {0, 10, 0, 30, 0, -20},
      {std::nullopt, 0, -3, 45, std::nullopt, -45},  // compared value 0: no dB
      {-3, 45, std::nullopt, std::nullopt, std::nullopt, std::nullopt},  // network: none
  };
  for (const auto& c : cases) {
    CMarkerValues compared, network;
    compared.Db = c.Db;
    compared.Angle = c.Angle;
    network.Db = c.NetworkDb;
    network.Angle = c.NetworkAngle;
    const CMarkerDifference d = MarkerDifference(compared, network);
    EXPECT_EQ(d.Db, c.DeltaDb);
    EXPECT_EQ(d.Angle, c.DeltaAngle) << (c.Angle ? *c.Angle : -999) << " " << (c.NetworkAngle ? *c.NetworkAngle : -999);
  }
}

// A compared trace is matched by ComparedWith to the network trace of that name. The network's own
// traces (empty ComparedWith) and a compared trace with no such network trace get no difference.
TEST(MarkerDifferenceTest, EachComparedTraceAgainstTheNetworksTraceOfItsName) {
  // S11 and S21 of the network, then a file's S21 and S11: 1 GHz only.
  const auto trace = [](std::string name, std::string with, CComplex value) {
    CAnalysisTrace t;
    t.Name = std::move(name);
    t.ComparedWith = std::move(with);
    t.Frequencies = std::make_shared<const std::vector<double>>(std::vector<double>{1.0});
    t.Values = {value};
    return t;
  };
  const std::vector<CAnalysisTrace> traces = {
      trace("S11", "", {0.5, 0}), trace("S21", "", {0, 1}),
      trace("sim.s2p: S21", "S21", {0, -0.5}), trace("sim.s2p: S11", "S11", {-0.25, 0}),
      trace("sim.s2p: S12", "S12", {1, 0}),  // S12 is not shown
  };
  const CMarkerRow row = MarkerTable(traces, std::vector<double>{1.0})[0];
  const std::vector<std::optional<CMarkerDifference>> d = MarkerDifferences(traces, row);
  ASSERT_EQ(d.size(), 5u);
  EXPECT_FALSE(d[0]);
  EXPECT_FALSE(d[1]);
  ASSERT_TRUE(d[2] && d[3]);
  // j/2 against j is a ratio of 0.5 in magnitude, giving 20 log10 0.5.
  EXPECT_CLOSE(20 * std::log10(0.5), *d[2]->Db);  // j/2 against j
  EXPECT_CLOSE(180.0, *d[2]->Angle);              // -90 - 90 = -180, that is 180
  EXPECT_CLOSE(20 * std::log10(0.5), *d[3]->Db);  // -1/4 against 1/2
  // -1/4 against 1/2: the magnitude ratio is again 0.5, and 180 - 0 = 180.
  EXPECT_CLOSE(180.0, *d[3]->Angle);
  EXPECT_FALSE(d[4]);
  // Outside a trace's frequencies it has no value, and so no difference.
  const CMarkerRow outside = MarkerTable(traces, std::vector<double>{2.0})[0];
  // At 2 GHz the difference itself exists, but both of its fields are empty.
  EXPECT_FALSE(MarkerDifferences(traces, outside)[2]->Db);
  EXPECT_FALSE(MarkerDifferences(traces, outside)[2]->Angle);
}

}  // namespace
