// SPDX-License-Identifier: GPL-3.0-or-later
// The MA, DB and RI conversions over a network: their numbers, their
// refusals (which change nothing), and the routes between DB and RI.
#include "netmath/Formats.h"

#include <cmath>
#include <limits>

#include "NetworkFixtures.h"
#include "TestSupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A one-trace network holding `samples` in `format`.
CTouchstone OneTrace(int32_t format, std::initializer_list<CDataset> samples) {
  CTouchstone network;
  network.DataFormat = format;
  for (std::size_t i = 0; i < samples.size(); ++i) network.Frequencies.push_back({double(i + 1)});
  network.Traces.push_back(samples);
  return network;
}

struct ConversionCase {
  double A, B;             // before
  double ExpectA, ExpectB;  // after
};

void ExpectConverted(const ConversionCase& c, const CDataset& sample) {
  EXPECT_NEAR(c.ExpectA, sample.ValueA, 1e-12 * (1 + std::abs(c.ExpectA))) << c.A << ", " << c.B;
  EXPECT_NEAR(c.ExpectB, sample.ValueB, 1e-12 * (1 + std::abs(c.ExpectB))) << c.A << ", " << c.B;
}

TEST(Formats, RiToMaGivesMagnitudeAndAngleInTheHalfOpenCircle) {
  const double root2 = std::sqrt(2.0);
  const ConversionCase cases[] = {
      {1, 1, root2, 45},      {-1, 1, root2, 135},  {-1, -1, root2, -135},
      {1, -1, root2, -45},    {-0.5, 0, 0.5, 180},  {0.5, 0, 0.5, 0},
      {0, 0, 0, 0},           {-0.0, 0, 0, 0},      {3, 4, 5, 53.13010235415598},
  };
  for (const ConversionCase& c : cases) {
    CTouchstone network = OneTrace(kFormatRI, {{c.A, c.B}});
    ASSERT_TRUE(RiToMa(network));
    EXPECT_EQ(kFormatMA, network.DataFormat);
    ExpectConverted(c, network.Traces[0][0]);
  }
}

TEST(Formats, MaToRiDbToMaAndMaToDb) {
  CTouchstone ri = OneTrace(kFormatMA, {{2, 90}, {1, 180}, {0, 33}, {0.5, -45}});
  MaToRi(ri);
  EXPECT_EQ(kFormatRI, ri.DataFormat);
  // cos(pi/2) is not 0 in doubles: 2 * 6.1e-17.
  EXPECT_NEAR(1.2246467991473532e-16, ri.Traces[0][0].ValueA, 1e-30);
  EXPECT_EQ(2.0, ri.Traces[0][0].ValueB);
  EXPECT_EQ(-1.0, ri.Traces[0][1].ValueA);
  EXPECT_EQ(0.0, ri.Traces[0][2].ValueA);  // a zero magnitude is fine here
  EXPECT_EQ(0.0, ri.Traces[0][2].ValueB);
  EXPECT_CLOSE(std::sqrt(0.125), ri.Traces[0][3].ValueA);
  EXPECT_CLOSE(-std::sqrt(0.125), ri.Traces[0][3].ValueB);

  const ConversionCase toDb[] = {{1, 10, 0, 10}, {0.5, -20, -6.020599913279624, -20}, {10, 0, 20, 0}};
  for (const ConversionCase& c : toDb) {
    CTouchstone network = OneTrace(kFormatMA, {{c.A, c.B}});
    ASSERT_TRUE(MaToDb(network));
    EXPECT_EQ(kFormatDB, network.DataFormat);
    ExpectConverted(c, network.Traces[0][0]);
  }
  const ConversionCase toMa[] = {{-3, 5, 0.7079457843841379, 5}, {0, 0, 1, 0}, {-20, 1, 0.1, 1}};
  for (const ConversionCase& c : toMa) {
    CTouchstone network = OneTrace(kFormatDB, {{c.A, c.B}});
    DbToMa(network);
    EXPECT_EQ(kFormatMA, network.DataFormat);
    ExpectConverted(c, network.Traces[0][0]);
  }
}

// A negative magnitude is the same complex value with the angle turned by
// 180 degrees, brought back into (-180, 180].
TEST(Formats, MaToDbConvertsANegativeMagnitudeAsTheSameComplexValue) {
  const ConversionCase cases[] = {
      {-1, 30, 0, -150}, {-1, -30, 0, 150}, {-0.1, 0, -20, 180},
      {-1, 180, 0, 0},   {-1, 720, 0, 180}, {-10, -180, 20, 0},
  };
  for (const ConversionCase& c : cases) {
    CTouchstone network = OneTrace(kFormatMA, {{c.A, c.B}});
    ASSERT_TRUE(MaToDb(network));
    ExpectConverted(c, network.Traces[0][0]);
  }
}

// A refusal looks at every sample of every trace first and changes nothing.
TEST(Formats, RefusalsChangeNothing) {
  CTouchstone ma = CountingTwoPort();
  ma.Traces[3][2].ValueA = 0;  // the very last sample
  const CTouchstone maBefore = ma;
  EXPECT_FALSE(MaToDb(ma));
  EXPECT_EQ(kFormatMA, ma.DataFormat);
  for (std::size_t t = 0; t < 4; ++t)
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(maBefore.Traces[t][i].ValueA, ma.Traces[t][i].ValueA);
      EXPECT_EQ(maBefore.Traces[t][i].ValueB, ma.Traces[t][i].ValueB);
    }

  CTouchstone ri = CountingTwoPort();
  ri.DataFormat = kFormatRI;
  ri.Traces[2][1] = {0, 2};  // purely imaginary
  EXPECT_FALSE(RiToMa(ri));
  EXPECT_FALSE(ConvertFormat(ri, kFormatDB));
  EXPECT_EQ(kFormatRI, ri.DataFormat);
  EXPECT_EQ(1.0, ri.Traces[0][0].ValueA);
  EXPECT_EQ(2.0, ri.Traces[2][1].ValueB);
}

TEST(Formats, ConvertFormatTakesTheButtonsRoutes) {
  // DB -> RI through MA, RI -> DB through MA, and back: the numbers return.
  CTouchstone network = OneTrace(kFormatDB, {{-3, 60}, {6, -170}});
  ASSERT_TRUE(ConvertFormat(network, kFormatRI));
  EXPECT_EQ(kFormatRI, network.DataFormat);
  EXPECT_CLOSE(0.7079457843841379 * 0.5, network.Traces[0][0].ValueA);
  ASSERT_TRUE(ConvertFormat(network, kFormatDB));
  EXPECT_EQ(kFormatDB, network.DataFormat);
  EXPECT_CLOSE(-3.0, network.Traces[0][0].ValueA);
  EXPECT_CLOSE(60.0, network.Traces[0][0].ValueB);
  EXPECT_CLOSE(-170.0, network.Traces[0][1].ValueB);
  EXPECT_TRUE(ConvertFormat(network, kFormatDB));  // already there: nothing to do

  // RI -> DB with a sample 0 + 0j: refused at MA -> DB, back in RI through MA.
  CTouchstone zero = OneTrace(kFormatRI, {{0, 0}, {-1, 0}});
  EXPECT_FALSE(ConvertFormat(zero, kFormatDB));
  EXPECT_EQ(kFormatRI, zero.DataFormat);
  EXPECT_EQ(0.0, zero.Traces[0][0].ValueA);
  EXPECT_EQ(-1.0, zero.Traces[0][1].ValueA);
  EXPECT_NEAR(0.0, zero.Traces[0][1].ValueB, 1e-15);  // sin(pi) in doubles
}

// Whatever a file can hold: an empty network, ragged traces, NaN.
TEST(Formats, OddNetworksConvertWithoutFault) {
  CTouchstone empty;
  EXPECT_TRUE(ConvertFormat(empty, kFormatDB));
  EXPECT_EQ(kFormatDB, empty.DataFormat);
  EXPECT_TRUE(ConvertFormat(empty, kFormatRI));
  EXPECT_EQ(kFormatRI, empty.DataFormat);

  CTouchstone ragged = CountingTwoPort();
  ragged.Traces[1].resize(1);
  ragged.Traces[3].clear();
  ragged.Traces[0][1] = {kNaN, kNaN};
  for (int32_t format : {kFormatDB, kFormatRI, kFormatMA, kFormatRI, kFormatDB, kFormatMA})
    EXPECT_TRUE(ConvertFormat(ragged, format)) << format;
  EXPECT_TRUE(std::isnan(ragged.Traces[0][1].ValueA));
  EXPECT_CLOSE(3.0, ragged.Traces[1][0].ValueA);
  EXPECT_CLOSE(4.0, ragged.Traces[1][0].ValueB);
}

}  // namespace
