// SPDX-License-Identifier: GPL-3.0-or-later
// Every parameter kind, renormalisation and mixed mode on networks built in
// code: small networks with known answers, round trips through every route,
// the exact values of S to Z, refusals that change nothing, and the numbers
// of scikit-rf kept in a fixture (convert_skrf.txt).
#include "netmath/Conversion.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "netmath/Formats.h"
#include "netmath/ParameterKinds.h"
#include "touchstone/MixedModePorts.h"
#include "touchstone/TraceNames.h"

namespace {

using Complex = std::complex<double>;
using CMatrix = std::vector<Complex>;  // N x N, element (i, j) at i*N + j
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

int Order(const CMatrix& m) { return static_cast<int>(std::lround(std::sqrt(static_cast<double>(m.size())))); }

// An RI network of kind `kind` with one point per matrix, each placed into
// the traces in the file's trace order.
CTouchstone NetworkOf(const std::vector<CMatrix>& points, int32_t kind = kKindS, double reference = 50) {
  CTouchstone network;
  network.DataFormat = kFormatRI;
  network.ParameterKind = kind;
  network.Reference = reference;
  const int ports = Order(points.front());
  network.Traces.assign(points.front().size(), CTrace{});
  for (std::size_t p = 0; p < points.size(); ++p) {
    network.Frequencies.push_back({1.0 + static_cast<double>(p)});
    for (int i = 0; i < ports; ++i)
      for (int j = 0; j < ports; ++j) {
        const Complex z = points[p][static_cast<std::size_t>(i * ports + j)];
        network.Traces[TraceOfPortPair(ports, static_cast<std::size_t>(i), static_cast<std::size_t>(j))].push_back(
            {z.real(), z.imag()});
      }
  }
  return network;
}

CMatrix MatrixAt(const CTouchstone& network, std::size_t point) {
  const int ports = network.PortCount();
  CMatrix m(static_cast<std::size_t>(ports * ports));
  for (int i = 0; i < ports; ++i)
    for (int j = 0; j < ports; ++j) {
      const CDataset& d =
          network.Traces[TraceOfPortPair(ports, static_cast<std::size_t>(i), static_cast<std::size_t>(j))][point];
      m[static_cast<std::size_t>(i * ports + j)] = {d.ValueA, d.ValueB};
    }
  return m;
}

// Within `relative` of the larger magnitude, or `absolute`.
::testing::AssertionResult MatricesNear(const CMatrix& expected, const CMatrix& actual, double relative,
                                        double absolute = 1e-12) {
  if (expected.size() != actual.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const double error = std::abs(expected[k] - actual[k]);
    if (!(error <= absolute || error <= relative * std::abs(expected[k])))
      return ::testing::AssertionFailure() << "element " << k << ": expected " << expected[k] << ", got "
                                           << actual[k];
  }
  return ::testing::AssertionSuccess();
}

bool AllNaN(const CMatrix& m) {
  for (const Complex& z : m)
    if (!std::isnan(z.real()) || !std::isnan(z.imag())) return false;
  return true;
}

// A network of random passive-looking S matrices (every element below 0.6).
std::vector<CMatrix> RandomPoints(int ports, int points, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-0.4, 0.4);
  std::vector<CMatrix> result;
  for (int p = 0; p < points; ++p) {
    CMatrix m(static_cast<std::size_t>(ports * ports));
    for (Complex& z : m) z = {value(random), value(random)};
    result.push_back(m);
  }
  return result;
}

// ---- Small networks with known answers (R = 50) ---------------------------------

const Complex j1(0, 1);

// Each two-port in S, and what every other kind is (empty: it does not exist,
// the point becomes NaN).
struct CKnownTwoPort {
  const char* Name;
  CMatrix S, Y, Z, H, G;
};

const CKnownTwoPort kKnownTwoPorts[] = {
    // A 100-ohm series resistor: Y = [1 -1; -1 1] / 100, no Z.
    {"series resistor", {0.5, 0.5, 0.5, 0.5}, {0.01, -0.01, -0.01, 0.01}, {}, {100.0, 1.0, -1.0, 0.0},
     {0.0, -1.0, 1.0, 100.0}},
    // A 25-ohm shunt resistor: Z = 25 everywhere, no Y.
    {"shunt resistor", {-0.5, 0.5, 0.5, -0.5}, {}, {25.0, 25.0, 25.0, 25.0}, {0.0, 1.0, -1.0, 0.04},
     {0.04, -1.0, 1.0, 0.0}},
    // A matched 6 dB attenuator (S21 = 0.5).
    {"matched attenuator", {0.0, 0.5, 0.5, 0.0}, {1.0 / 30, -2.0 / 75, -2.0 / 75, 1.0 / 30},
     {250.0 / 3, 200.0 / 3, 200.0 / 3, 250.0 / 3}, {30.0, 0.8, -0.8, 0.012}, {0.012, -0.8, 0.8, 30.0}},
    // An ideal 1:2 transformer (V2 = 2 V1): neither Z nor Y.
    {"ideal transformer 1:2", {-0.6, 0.8, 0.8, 0.6}, {}, {}, {0.0, 0.5, -0.5, 0.0}, {0.0, -2.0, 2.0, 0.0}},
    // A thru: only H and G.
    {"thru", {0.0, 1.0, 1.0, 0.0}, {}, {}, {0.0, 1.0, -1.0, 0.0}, {0.0, -1.0, 1.0, 0.0}},
    // A 50-ohm line of 90 degrees, an impedance inverter: Z = -j 50 [0 1; 1 0],
    // but neither H nor G (D = 1 + S12 S21 = 0).
    {"quarter-wave line", {0.0, -j1, -j1, 0.0}, {0.0, j1 / 50.0, j1 / 50.0, 0.0}, {0.0, -50.0 * j1, -50.0 * j1, 0.0},
     {}, {}},
};

// A kind that does not exist: NaN where the matrix is exactly singular, or,
// where the rounding of S (0.6, 0.8) leaves it a hair away from singular,
// values beyond any real network's.
bool DoesNotExist(const CMatrix& m, int64_t unconverted) {
  if (unconverted == 1) return AllNaN(m);
  for (const Complex& z : m)
    if (std::abs(z) > 1e12) return true;
  return false;
}

TEST(ConvertToKind, SmallTwoPortsGiveTheirKnownParameters) {
  for (const CKnownTwoPort& c : kKnownTwoPorts) {
    const std::pair<int32_t, const CMatrix*> kinds[] = {
        {kKindY, &c.Y}, {kKindZ, &c.Z}, {kKindH, &c.H}, {kKindG, &c.G}};
    for (const auto& [kind, expected] : kinds) {
      CTouchstone network = NetworkOf({c.S});
      const CConversionResult result = ConvertToKind(network, kind);
      const std::string name = std::string(c.Name) + " to " + ParameterLetter(kind);
      ASSERT_EQ(ConversionStatus::kConverted, result.Status) << name;
      EXPECT_EQ(kind, network.ParameterKind) << name;
      EXPECT_EQ(kFormatRI, network.DataFormat) << name;
      if (expected->empty()) {
        EXPECT_TRUE(DoesNotExist(MatrixAt(network, 0), result.UnconvertedPoints)) << name;
        continue;
      }
      EXPECT_EQ(0, result.UnconvertedPoints) << name;
      EXPECT_TRUE(MatricesNear(*expected, MatrixAt(network, 0), 1e-13, 1e-15)) << name;
      // And back to S from the kind itself.
      ASSERT_EQ(ConversionStatus::kConverted, ConvertToKind(network, kKindS).Status) << name;
      EXPECT_TRUE(MatricesNear(c.S, MatrixAt(network, 0), 1e-13, 1e-15)) << name << " and back";
    }
  }
}

TEST(ConvertToKind, AKindThatExistsIsReachedFromAnotherThatExists) {
  // The series resistor has Y and H but no Z: Y -> H goes through S.
  CTouchstone network = NetworkOf({kKnownTwoPorts[0].Y}, kKindY);
  ASSERT_EQ(ConversionStatus::kConverted, ConvertToKind(network, kKindH).Status);
  EXPECT_TRUE(MatricesNear(kKnownTwoPorts[0].H, MatrixAt(network, 0), 1e-13, 1e-15));
  ASSERT_EQ(ConversionStatus::kConverted, ConvertToKind(network, kKindG).Status);
  EXPECT_TRUE(MatricesNear(kKnownTwoPorts[0].G, MatrixAt(network, 0), 1e-13, 1e-15));
}

TEST(ConvertToKind, AOnePortAndThreePortFollowTheImpedanceFormula) {
  // S11 = 0.5: Z = 150, Y = 1/150; a 3-port of three isolated 1-ports.
  CTouchstone one = NetworkOf({{0.5}});
  ConvertToKind(one, kKindY);
  EXPECT_TRUE(MatricesNear({1.0 / 150}, MatrixAt(one, 0), 1e-14));
  CTouchstone three = NetworkOf({{0.5, 0, 0, 0, 0.0, 0, 0, 0, -0.5}});
  ConvertToKind(three, kKindZ);
  EXPECT_TRUE(MatricesNear({150.0, 0, 0, 0, 50.0, 0, 0, 0, 50.0 / 3}, MatrixAt(three, 0), 1e-14));
}

TEST(ConvertToKind, SToZGivesExactlyTheValuesOfSToZ) {
  for (int ports : {1, 2, 3, 4, 6}) {
    const std::vector<CMatrix> points = RandomPoints(ports, 5, 40u + static_cast<unsigned>(ports));
    CTouchstone viaKind = NetworkOf(points), viaButton = NetworkOf(points);
    viaKind.DataFormat = viaButton.DataFormat = kFormatRI;
    ConvertFormat(viaKind, kFormatDB);
    ConvertFormat(viaButton, kFormatDB);
    ConvertToKind(viaKind, kKindZ);
    ConvertSToZ(viaButton);
    for (std::size_t t = 0; t < viaKind.Traces.size(); ++t)
      EXPECT_EQ(0, std::memcmp(viaKind.Traces[t].data(), viaButton.Traces[t].data(),
                               viaKind.Traces[t].size() * sizeof(CDataset)))
          << ports << " ports, trace " << t;
  }
}

TEST(ConvertToKind, EveryRouteBetweenKindsComesBackTo1e12) {
  const int32_t kinds[] = {kKindS, kKindY, kKindZ, kKindH, kKindG};
  for (int ports : {1, 2, 3, 4}) {
    const std::vector<CMatrix> points = RandomPoints(ports, 4, 7u * static_cast<unsigned>(ports));
    for (int32_t from : kinds) {
      for (int32_t to : kinds) {
        if (ports != 2 && (from == kKindH || from == kKindG || to == kKindH || to == kKindG)) continue;
        CTouchstone network = NetworkOf(points);
        ASSERT_EQ(ConversionStatus::kConverted, ConvertToKind(network, from).Status);
        ASSERT_EQ(ConversionStatus::kConverted, ConvertToKind(network, to).Status);
        const CConversionResult back = ConvertToKind(network, kKindS);
        ASSERT_EQ(ConversionStatus::kConverted, back.Status);
        EXPECT_EQ(0, back.UnconvertedPoints);
        for (std::size_t p = 0; p < points.size(); ++p)
          EXPECT_TRUE(MatricesNear(points[p], MatrixAt(network, p), 1e-12))
              << ports << " ports, S -> " << ParameterLetter(from) << " -> " << ParameterLetter(to) << " -> S";
      }
    }
  }
}

TEST(ConvertToKind, ALargeNetworkSplitOverTheCoresGivesEachPointAsAlone) {
  // 4 ports x 20,000 points is enough work to be shared among the cores.
  const std::vector<CMatrix> points = RandomPoints(4, 20000, 99);
  CTouchstone network = NetworkOf(points);
  ASSERT_EQ(0, ConvertToKind(network, kKindY).UnconvertedPoints);
  for (std::size_t p = 0; p < points.size(); p += 997) {
    CTouchstone alone = NetworkOf({points[p]});
    ConvertToKind(alone, kKindY);
    for (std::size_t t = 0; t < 16; ++t)
      EXPECT_EQ(0, std::memcmp(&alone.Traces[t][0], &network.Traces[t][p], sizeof(CDataset))) << p;
  }
}

TEST(ConvertToKind, SingularAndNonFinitePointsBecomeNaNAndAreCounted) {
  // Point 0: the series resistor (no Z), point 1: a matched load (Z = 50 I),
  // point 2: a value that is not a number.
  CTouchstone network = NetworkOf({kKnownTwoPorts[0].S, {0.0, 0.0, 0.0, 0.0}, {kNaN, 0.0, 0.0, 0.0}});
  const CConversionResult result = ConvertToKind(network, kKindY);  // the resistor has Y
  EXPECT_EQ(1, result.UnconvertedPoints);
  EXPECT_TRUE(AllNaN(MatrixAt(network, 2)));
  EXPECT_TRUE(MatricesNear({0.02, 0.0, 0.0, 0.02}, MatrixAt(network, 1), 1e-14));
  EXPECT_EQ(2, ConvertToKind(network, kKindZ).UnconvertedPoints);  // Y of the resistor has no Z either
  EXPECT_TRUE(AllNaN(MatrixAt(network, 0)));
  EXPECT_TRUE(AllNaN(MatrixAt(network, 2)));
  EXPECT_TRUE(MatricesNear({50.0, 0.0, 0.0, 50.0}, MatrixAt(network, 1), 1e-13));
}

// ---- Renormalisation ---------------------------------------------------------

TEST(RenormalizeS, AMatchedLoadOfTheOldReferenceReflectsInTheNewOne) {
  // 50 ohms seen in a 75-ohm system: S11 = (50 - 75) / (50 + 75) = -0.2.
  CTouchstone load = NetworkOf({{0.0}});
  ASSERT_EQ(ConversionStatus::kConverted, RenormalizeS(load, 75).Status);
  EXPECT_EQ(75, load.Reference);
  EXPECT_TRUE(MatricesNear({-0.2}, MatrixAt(load, 0), 1e-15));
  // The shunt resistor keeps its Z whatever the reference (the fourth port
  // count is exact: 25 ohms in 100 is S = [-2/3 1/3; ...], rounded, so 1e-13).
  CTouchstone shunt = NetworkOf({kKnownTwoPorts[1].S});
  RenormalizeS(shunt, 100);
  ConvertToKind(shunt, kKindZ);
  EXPECT_TRUE(MatricesNear(kKnownTwoPorts[1].Z, MatrixAt(shunt, 0), 1e-13));
}

TEST(RenormalizeS, ThereAndBackIsTheIdentity) {
  for (int ports : {1, 2, 4}) {
    const std::vector<CMatrix> points = RandomPoints(ports, 3, 90u + static_cast<unsigned>(ports));
    CTouchstone network = NetworkOf(points);
    ASSERT_EQ(ConversionStatus::kConverted, RenormalizeS(network, 100).Status);
    ASSERT_EQ(ConversionStatus::kConverted, RenormalizeS(network, 12.5).Status);
    ASSERT_EQ(ConversionStatus::kConverted, RenormalizeS(network, 50).Status);
    for (std::size_t p = 0; p < points.size(); ++p) EXPECT_TRUE(MatricesNear(points[p], MatrixAt(network, p), 1e-12));
  }
}

// ---- Mixed mode --------------------------------------------------------------

// A coupled line pair: line 1 -> 2 with transmission 0.9, line 3 -> 4 with
// 0.7, near-end coupling 0.1 (1-3, 2-4), far-end coupling 0.05 (1-4, 3-2).
CMatrix CoupledLinePair() {
  const double t1 = 0.9, t2 = 0.7, next = 0.1, fext = 0.05;
  return {0.0,  t1,   next, fext,  //
          t1,   0.0,  fext, next,  //
          next, fext, 0.0,  t2,    //
          fext, next, t2,   0.0};
}

TEST(ConvertToMixedMode, ACoupledLinePairGivesItsModes) {
  CTouchstone network = NetworkOf({CoupledLinePair()});
  ASSERT_EQ(ConversionStatus::kConverted, ConvertToMixedMode(network, {{1, 3}, {2, 4}}).Status);
  ASSERT_TRUE(IsMixedMode(network));
  // Ports D1 D2 C1 C2: SDD21 = (t1 + t2)/2 - fext, SCC21 = (t1 + t2)/2 + fext,
  // SDD11 = -next, SCC11 = next, SCD21 = SDC21 = (t1 - t2)/2.
  const std::map<std::string, Complex> expected = {
      {"SDD21", 0.75}, {"SCC21", 0.85}, {"SDD11", -0.1}, {"SCC11", 0.1}, {"SCD21", 0.1}, {"SDC21", 0.1},
      {"SCD11", 0.0},  {"SDD12", 0.75}, {"SDD22", -0.1}};
  for (const auto& [name, value] : expected) {
    const std::optional<std::size_t> trace = FindTrace(network, name);
    ASSERT_TRUE(trace) << name;
    EXPECT_EQ(name, TraceName(network, *trace));
    const CDataset& d = network.Traces[*trace][0];
    EXPECT_NEAR(value.real(), d.ValueA, 1e-15) << name;
    EXPECT_NEAR(value.imag(), d.ValueB, 1e-15) << name;
  }
}

TEST(ConvertToMixedMode, EveryPairingComesBackToSingleEnded) {
  const struct {
    int Ports;
    std::vector<CPortPair> Pairs;
  } cases[] = {
      {2, {{1, 2}}},
      {2, {{2, 1}}},
      {4, {{1, 3}, {2, 4}}},
      {4, {{1, 2}, {3, 4}}},
      {6, {{1, 4}, {2, 5}, {3, 6}}},
      {6, {{6, 1}, {3, 2}, {5, 4}}},
  };
  for (const auto& c : cases) {
    const std::vector<CMatrix> points = RandomPoints(c.Ports, 3, 11u * static_cast<unsigned>(c.Ports));
    CTouchstone network = NetworkOf(points);
    ASSERT_EQ(ConversionStatus::kConverted, ConvertToMixedMode(network, c.Pairs).Status) << PairingText(c.Pairs);
    // Any kind in between: mixed-mode Y is M Y M^T, and back.
    ASSERT_EQ(ConversionStatus::kConverted, ConvertToKind(network, kKindY).Status);
    ASSERT_EQ(ConversionStatus::kConverted, ConvertToKind(network, kKindS).Status);
    ASSERT_EQ(ConversionStatus::kConverted, ConvertToSingleEnded(network).Status) << PairingText(c.Pairs);
    EXPECT_FALSE(IsMixedMode(network));
    for (std::size_t p = 0; p < points.size(); ++p)
      EXPECT_TRUE(MatricesNear(points[p], MatrixAt(network, p), 1e-12)) << PairingText(c.Pairs);
  }
}

TEST(ConvertToSingleEnded, TakesGivenPairsForANetworkWithoutItsOwn) {
  // Mixed-mode numbers from elsewhere (no pairs known): the pairs come from the caller.
  CTouchstone mixed = NetworkOf({CoupledLinePair()});
  ConvertToMixedMode(mixed, {{1, 2}, {3, 4}});
  mixed.MixedModePairs.clear();
  ASSERT_EQ(ConversionStatus::kNotMixedMode, ConvertToSingleEnded(mixed).Status);
  ASSERT_EQ(ConversionStatus::kConverted, ConvertToSingleEnded(mixed, {{1, 2}, {3, 4}}).Status);
  EXPECT_TRUE(MatricesNear(CoupledLinePair(), MatrixAt(mixed, 0), 1e-15));
}

// ---- Requests of several steps, and refusals -------------------------------

TEST(ApplyConversion, RunsModeThenRenormalisationThenKind) {
  const std::vector<CMatrix> points = RandomPoints(4, 2, 5);
  CTouchstone network = NetworkOf(points);
  CConversionRequest request;
  request.Mode = PortMode::kMixedMode;
  request.Pairs = {{1, 3}, {2, 4}};
  request.Reference = 100;
  request.Kind = kKindY;
  ASSERT_EQ(ConversionStatus::kConverted, ApplyConversion(network, request).Status);
  CTouchstone stepwise = NetworkOf(points);
  ConvertToMixedMode(stepwise, {{1, 3}, {2, 4}});
  RenormalizeS(stepwise, 100);
  ConvertToKind(stepwise, kKindY);
  EXPECT_EQ(kKindY, network.ParameterKind);
  EXPECT_EQ(100, network.Reference);
  EXPECT_TRUE(IsMixedMode(network));
  for (std::size_t p = 0; p < points.size(); ++p)
    EXPECT_TRUE(MatricesNear(MatrixAt(stepwise, p), MatrixAt(network, p), 0.0, 0.0));
}

bool SameNetwork(const CTouchstone& a, const CTouchstone& b) {
  if (a.ParameterKind != b.ParameterKind || a.DataFormat != b.DataFormat || a.Reference != b.Reference ||
      a.Traces.size() != b.Traces.size() || a.MixedModePairs.size() != b.MixedModePairs.size())
    return false;
  for (std::size_t t = 0; t < a.Traces.size(); ++t)
    if (a.Traces[t].size() != b.Traces[t].size() ||
        std::memcmp(a.Traces[t].data(), b.Traces[t].data(), a.Traces[t].size() * sizeof(CDataset)) != 0)
      return false;
  return true;
}

TEST(ApplyConversion, RefusalsChangeNothing) {
  const auto request = [](PortMode mode, std::vector<CPortPair> pairs, std::optional<double> reference,
                          std::optional<int32_t> kind) {
    CConversionRequest r;
    r.Mode = mode;
    r.Pairs = std::move(pairs);
    r.Reference = reference;
    r.Kind = kind;
    return r;
  };
  CTouchstone four = NetworkOf(RandomPoints(4, 2, 3));
  CTouchstone three = NetworkOf(RandomPoints(3, 2, 4));
  CTouchstone fourY = four;
  fourY.ParameterKind = kKindY;
  CTouchstone fourH = four;
  fourH.ParameterKind = kKindH;
  CTouchstone twoH = NetworkOf(RandomPoints(2, 2, 6), kKindH);
  CTouchstone mixed = four;
  mixed.MixedModePairs = {{1, 3}, {2, 4}};
  CTouchstone ragged = four;
  ragged.Traces[5].pop_back();
  CTouchstone badReference = four;
  badReference.Reference = -50;
  const struct {
    const char* Name;
    const CTouchstone* Network;
    CConversionRequest Request;
    ConversionStatus Expected;
  } cases[] = {
      {"H of a 4-port", &four, request(PortMode::kKeep, {}, {}, kKindH), ConversionStatus::kHybridNotTwoPort},
      {"G of a 3-port", &three, request(PortMode::kKeep, {}, {}, kKindG), ConversionStatus::kHybridNotTwoPort},
      {"Y of a 4-port's H", &fourH, request(PortMode::kKeep, {}, {}, kKindY), ConversionStatus::kHybridNotTwoPort},
      {"mixed mode of 3 ports", &three, request(PortMode::kMixedMode, {{1, 2}}, {}, {}),
       ConversionStatus::kOddPortCount},
      {"mixed mode of Y", &fourY, request(PortMode::kMixedMode, {{1, 3}, {2, 4}}, {}, {}),
       ConversionStatus::kMixedModeNotS},
      {"single-ended of Y", &fourY, request(PortMode::kSingleEnded, {{1, 3}, {2, 4}}, {}, {}),
       ConversionStatus::kMixedModeNotS},
      {"renormalise Y", &fourY, request(PortMode::kKeep, {}, 75.0, {}), ConversionStatus::kRenormalizeNotS},
      {"renormalise H", &twoH, request(PortMode::kKeep, {}, 75.0, kKindS), ConversionStatus::kRenormalizeNotS},
      {"reference 0", &four, request(PortMode::kKeep, {}, 0.0, {}), ConversionStatus::kBadReference},
      {"reference -75", &four, request(PortMode::kKeep, {}, -75.0, {}), ConversionStatus::kBadReference},
      {"reference NaN", &four, request(PortMode::kKeep, {}, kNaN, {}), ConversionStatus::kBadReference},
      {"network reference -50", &badReference, request(PortMode::kKeep, {}, {}, kKindY),
       ConversionStatus::kBadReference},
      {"incomplete", &ragged, request(PortMode::kKeep, {}, {}, kKindY), ConversionStatus::kIncomplete},
      {"a port twice", &four, request(PortMode::kMixedMode, {{1, 3}, {1, 4}}, {}, {}), ConversionStatus::kBadPairing},
      {"a port missing", &four, request(PortMode::kMixedMode, {{1, 3}}, {}, {}), ConversionStatus::kBadPairing},
      {"a port beyond", &four, request(PortMode::kMixedMode, {{1, 3}, {2, 5}}, {}, {}), ConversionStatus::kBadPairing},
      {"mixed mode twice", &mixed, request(PortMode::kMixedMode, {{1, 2}, {3, 4}}, {}, {}),
       ConversionStatus::kAlreadyMixedMode},
      {"single-ended without pairs", &four, request(PortMode::kSingleEnded, {}, {}, {}),
       ConversionStatus::kNotMixedMode},
      // The first refusal in step order wins: the mode before the kind.
      {"mode and kind refused", &three, request(PortMode::kMixedMode, {{1, 2}}, {}, kKindH),
       ConversionStatus::kOddPortCount},
  };
  for (const auto& c : cases) {
    CTouchstone network = *c.Network;
    ConvertFormat(network, kFormatMA);  // a refusal must not even change the format
    const CTouchstone before = network;
    EXPECT_EQ(c.Expected, CheckConversion(network, c.Request)) << c.Name;
    EXPECT_EQ(c.Expected, ApplyConversion(network, c.Request).Status) << c.Name;
    EXPECT_TRUE(SameNetwork(before, network)) << c.Name;
    EXPECT_STRNE("", ConversionRefusalText(c.Expected)) << c.Name;
  }
}

// ---- scikit-rf's numbers -------------------------------------------------------

struct CReferenceNetwork {
  std::string Name;
  int Ports = 0;
  std::map<std::string, std::vector<CMatrix>> Results;  // "S", "Y", ... per point
};

std::vector<CReferenceNetwork> ReadReference() {
  std::istringstream in(ReadFixture("convert_skrf.txt"));
  std::vector<CReferenceNetwork> networks;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream tokens(line);
    std::string tag;
    tokens >> tag;
    if (tag.empty() || tag[0] == '#') continue;
    if (tag == "network") {
      CReferenceNetwork network;
      std::string word;
      tokens >> network.Name >> word >> network.Ports;
      networks.push_back(network);
      continue;
    }
    std::size_t point = 0;
    tokens >> point;
    CMatrix m;
    double re, im;
    while (tokens >> re >> im) m.push_back({re, im});
    auto& list = networks.back().Results[tag];
    list.resize(std::max(list.size(), point + 1));
    list[point] = m;
  }
  return networks;
}

TEST(ConversionsAgreeWithScikitRf, WithinOneInABillion) {
  const std::vector<CReferenceNetwork> networks = ReadReference();
  ASSERT_EQ(3u, networks.size());
  std::size_t compared = 0;
  for (const CReferenceNetwork& reference : networks) {
    const std::vector<CMatrix>& s = reference.Results.at("S");
    for (const auto& [tag, expected] : reference.Results) {
      CTouchstone network = NetworkOf(s);
      CConversionRequest request;
      if (tag == "Y") request.Kind = kKindY;
      else if (tag == "Z") request.Kind = kKindZ;
      else if (tag == "H") request.Kind = kKindH;
      else if (tag == "G") request.Kind = kKindG;
      else if (tag == "R75") request.Reference = 75;
      else if (tag == "MM12_34" || tag == "MM13_24") {
        request.Mode = PortMode::kMixedMode;
        std::string pairing = tag.substr(2);  // "12_34"
        pairing[2] = ',';
        ASSERT_TRUE(ParsePairing(pairing, request.Pairs));
      }
      ASSERT_EQ(ConversionStatus::kConverted, ApplyConversion(network, request).Status) << reference.Name << tag;
      for (std::size_t p = 0; p < expected.size(); ++p)
        EXPECT_TRUE(MatricesNear(expected[p], MatrixAt(network, p), 1e-9)) << reference.Name << " " << tag;
      ++compared;
    }
  }
  EXPECT_EQ(3u * 4 + 2 + 2, compared);  // S itself, Y, Z, R75 each; H, G; two pairings
}

}  // namespace
