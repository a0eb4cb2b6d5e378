// SPDX-License-Identifier: GPL-3.0-or-later
// Compared files in the main graphs: units, port pairs, the display format
// at draw time, the Y extents and the pixels they add under the network.
#include "compare/ComparedView.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "NetworkFixtures.h"
#include "TestSupport.h"
#include "cursor/Cursor.h"
#include "graph/RasterImage.h"
#include "netmath/Formats.h"
#include "netmath/SampleFormats.h"

namespace {

const CNumberLocale kPoint{".", ","};

TEST(ComparedView, FrequenciesInTheNetworksUnit) {
  const struct {
    double F;
    int32_t From, To;
    double Expected;
  } cases[] = {
      {2400, kUnitMHz, kUnitGHz, 2.4},   {1.5, kUnitGHz, kUnitMHz, 1500},
      {1e9, kUnitHz, kUnitGHz, 1},       {3, kUnitKHz, kUnitMHz, 0.003},
      {2.4, kUnitGHz, kUnitGHz, 2.4},    {7, kUnitKHz, kUnitHz, 7000},
      {0.1, kUnitMHz, kUnitMHz, 0.1},
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleFrequency(c.F, c.From, c.To), c.Expected) << c.F;
}

CTouchstone Ports(int ports) {
  CTouchstone n;
  n.Frequencies = {{1.0}};
  n.Traces.assign(static_cast<std::size_t>(ports * ports), CTrace{{1.0, 0.0}});
  return n;
}

TEST(ComparedView, TracesMatchByPortPair) {
  // 2-port order 11, 21, 12, 22; other port counts row by row 11, 12, 13, 21 ...
  const struct {
    int NetworkPorts;
    std::size_t Trace;
    int FilePorts;
    std::optional<std::size_t> Expected;
  } cases[] = {
      {2, 1, 2, 1},             // S21 -> S21
      {2, 1, 4, 4},             // S21 -> trace 4 of a 4-port (row 2, column 1)
      {4, 1, 2, 2},             // S12 of a 4-port -> trace 2 of a 2-port
      {2, 0, 1, 0},             // S11 -> the 1-port's only trace
      {2, 1, 1, std::nullopt},  // S21 beside a 1-port: none
      {3, 2, 2, std::nullopt},  // S13 beside a 2-port: none
      {3, 8, 3, 8},             // S33 -> S33
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchingTrace(Ports(c.NetworkPorts), c.Trace, Ports(c.FilePorts)), c.Expected)
        << c.NetworkPorts << " " << c.Trace << " " << c.FilePorts;
}

// Bit-for-bit equality of two samples (NaN included).
bool SameBits(CDataset x, CDataset y) { return std::memcmp(&x, &y, sizeof x) == 0; }

TEST(ComparedView, ASampleShownInAnotherFormatIsWhatTheButtonsWouldMake) {
  const CDataset samples[] = {{0.5, 30}, {2, -170}, {-0.25, 45}, {1e-9, 179.5}, {3, 180}};
  for (int32_t from : {kFormatMA, kFormatDB, kFormatRI})
    for (int32_t to : {kFormatMA, kFormatDB, kFormatRI}) {
      CTouchstone n;
      n.Traces.emplace_back();
      for (CDataset s : samples) n.Traces[0].push_back(ConvertSample(s, kFormatMA, from));
      const CTouchstone before = n;
      n.DataFormat = from;
      ASSERT_TRUE(ConvertFormat(n, to)) << from << " -> " << to;
      for (std::size_t i = 0; i < n.Traces[0].size(); ++i)
        EXPECT_TRUE(SameBits(n.Traces[0][i], ConvertSample(before.Traces[0][i], from, to)))
            << from << " -> " << to << " sample " << i;
    }
  // What the buttons refuse is still drawn: 0 magnitude is -inf dB (a
  // gap), a purely imaginary value has an angle of +-90.
  EXPECT_EQ(ConvertSample({0, 10}, kFormatMA, kFormatDB).ValueA,
            -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ConvertSample({0, 2}, kFormatRI, kFormatMA).ValueB, 90.0);
  EXPECT_EQ(ConvertSample({0, -2}, kFormatRI, kFormatMA).ValueB, -90.0);
}

// One compared file holding `file` (of any kind: the list takes it as the
// network's kind, so that a kind changed afterwards can be tested).
CComparedFiles With(const CTouchstone& file) {
  CComparedFiles files;
  EXPECT_EQ(files.Add("/data/sim.s1p", file, file.ParameterKind).Status, CompareStatus::kAdded);
  return files;
}

TEST(ComparedView, ExtentsTakeTheComparedSamplesWithinTheNetworksRange) {
  // Network 1 .. 3 GHz in DB; the file in MHz and MA, from 0.5 to 3.5 GHz:
  // its samples at 0.5 and 3.5 GHz lie outside and are left out.
  const CTouchstone network = OnePort({1, 2, 3}, {{-10, 0}, {-20, 10}, {-15, 20}}, kUnitGHz, kFormatDB);
  const CTouchstone file = OnePort({500, 1000, 2000, 3000, 3500},
                                   {{1e-9, -170}, {0.1, 30}, {0.001, -40}, {1, 0}, {100, 170}},
                                   kUnitMHz, kFormatMA);
  const CComparedFiles files = With(file);
  const std::vector<uint8_t> marks = {1};
  CSelection selection = ComputeSelection(network, marks);
  IncludeComparedExtents(files, network, marks, selection);
  EXPECT_CLOSE(-60.0, selection.MinA);  // 0.001 at 2 GHz is -60 dB
  EXPECT_CLOSE(0.0, selection.MaxA);    // 1 at 3 GHz is 0 dB
  EXPECT_EQ(-40.0, selection.MinB);
  EXPECT_EQ(30.0, selection.MaxB);

  // Nothing marked that the file has, or a file of another kind: the
  // network's extents alone.
  CTouchstone other = file;
  other.ParameterKind = kKindZ;
  const CComparedFiles otherKind = With(other), none;
  for (const CComparedFiles* compared : {&otherKind, &none}) {
    CSelection alone = ComputeSelection(network, marks);
    IncludeComparedExtents(*compared, network, marks, alone);
    EXPECT_EQ(alone.MinA, -20.0);
    EXPECT_EQ(alone.MaxA, -10.0);
  }
}

struct CPictures {
  CRasterImage A, B;
};

CPictures Draw(const CTouchstone& network, const std::vector<uint8_t>& marks, const CGraphConf& a,
               const CGraphConf& b, const CTraceUnderlay* underlay) {
  CPictures p;
  DrawGraphs(network, marks, a, b, kPoint, p.A, p.B, underlay);
  return p;
}

bool SamePixels(const CRasterImage& x, const CRasterImage& y) {
  if (x.Width() != y.Width() || x.Height() != y.Height()) return false;
  for (int r = 0; r < x.Height(); ++r)
    for (int c = 0; c < x.Width(); ++c)
      if (!(x.Pixel(c, r) == y.Pixel(c, r))) return false;
  return true;
}

void Scale(const CTouchstone& network, const std::vector<uint8_t>& marks,
           const CComparedFiles& files, CGraphConf& a, CGraphConf& b) {
  CSelection selection = ComputeSelection(network, marks);
  IncludeComparedExtents(files, network, marks, selection);
  for (CGraphConf* g : {&a, &b}) {
    g->DataXmin = network.Frequencies.front().Frequency;
    g->DataXmax = network.Frequencies.back().Frequency;
  }
  StoreExtents(selection, a, b);
  RescaleGraphConfs(a, b);
}

TEST(ComparedView, NoComparedFileDrawsEveryPixelAsBefore) {
  const CTouchstone network = CountingTwoPort();
  const std::vector<uint8_t> marks = {1, 1, 0, 1};
  CGraphConf a, b;
  Scale(network, marks, {}, a, b);
  const CComparedFiles none;
  const CComparedUnderlay empty(none, network, marks);
  const CPictures before = Draw(network, marks, a, b, nullptr);
  const CPictures after = Draw(network, marks, a, b, &empty);
  EXPECT_TRUE(SamePixels(before.A, after.A));
  EXPECT_TRUE(SamePixels(before.B, after.B));
}

TEST(ComparedView, ComparedTracesLieUnderTheNetworksInTheNetworksUnitAndFormat) {
  // The network in GHz and DB; the file holds other values in MHz and MA.
  const CTouchstone network =
      OnePort({1, 2, 3, 4}, {{-10, 0}, {-30, 60}, {-5, -90}, {-20, 170}}, kUnitGHz, kFormatDB);
  const CTouchstone file = OnePort({1500, 2500, 3500, 4500},
                                   {{0.1, -170}, {0.5, 100}, {0.02, 0}, {0.3, 45}}, kUnitMHz,
                                   kFormatMA);
  const CComparedFiles files = With(file);
  const std::vector<uint8_t> marks = {1};
  CGraphConf a, b;
  Scale(network, marks, files, a, b);
  const CComparedUnderlay underlay(files, network, marks);
  const CPictures both = Draw(network, marks, a, b, &underlay);

  // The file as a network of its own, converted by the buttons' routes and
  // moved into GHz, drawn on the same axes: where it is blue, the picture
  // with both is the file's colour unless the network lies on top.
  CTouchstone moved = file;
  ASSERT_TRUE(ConvertFormat(moved, kFormatDB));
  for (CFrequency& f : moved.Frequencies) f.Frequency /= 1000;
  const CPictures fileAlone = Draw(moved, marks, a, b, nullptr);
  const CPictures networkAlone = Draw(network, marks, a, b, nullptr);
  const CColor color = files[0].Color;
  int compared = 0;
  for (const auto& [alone, mine, together] :
       {std::tuple{&fileAlone.A, &networkAlone.A, &both.A},
        std::tuple{&fileAlone.B, &networkAlone.B, &both.B}}) {
    for (int r = 0; r < together->Height(); ++r)
      for (int c = 0; c < together->Width(); ++c) {
        const CColor expected = mine->Pixel(c, r) == kBlue  ? kBlue
                                : alone->Pixel(c, r) == kBlue ? color
                                                              : mine->Pixel(c, r);
        ASSERT_EQ(together->Pixel(c, r), expected) << c << " " << r;
        compared += expected == color;
      }
  }
  EXPECT_GT(compared, 100);
  // The file's samples were not changed by the drawing.
  EXPECT_EQ(files[0].Network.Traces[0][1].ValueA, 0.5);
  EXPECT_EQ(files[0].Network.DataFormat, kFormatMA);
}

TEST(ComparedView, AFileWithoutThePortPairHasNoTraceThere) {
  const CTouchstone network = CountingTwoPort();
  CComparedFiles files;
  ASSERT_EQ(files.Add(FixturePath("compare_short.s1p"), kKindS).Status, CompareStatus::kAdded);
  const std::vector<uint8_t> marks = {0, 1, 0, 0};  // S21 only; the 1-port has S11 alone
  CGraphConf a, b;
  Scale(network, marks, files, a, b);
  const CComparedUnderlay underlay(files, network, marks);
  const CPictures with = Draw(network, marks, a, b, &underlay);
  const CPictures without = Draw(network, marks, a, b, nullptr);
  EXPECT_TRUE(SamePixels(with.A, without.A));
  EXPECT_TRUE(SamePixels(with.B, without.B));
}

}  // namespace
