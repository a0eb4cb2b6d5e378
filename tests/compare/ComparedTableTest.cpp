// SPDX-License-Identifier: GPL-3.0-or-later
// The compared files in the CSV table: complex interpolation onto the
// network's frequencies, empty fields outside a file's range, the headers.
#include "compare/ComparedTable.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "NetworkFixtures.h"
#include "TestSupport.h"
#include "touchstone/Load.h"

namespace {

TEST(ComparedTable, ComplexLinearInterpolation) {
  // (1, 0 deg) at 1 GHz and (1, 90 deg) at 2 GHz, in MA. Halfway the real and
  // imaginary parts are interpolated: 0.5 + 0.5j, that is 0.7071 at 45 deg,
  // not the magnitude 1 that interpolating magnitude and angle would give.
  const CTouchstone file = OnePort({1000, 2000, 2000, 4000}, {{1, 0}, {1, 90}, {3, 0}, {2, 0}},
                                   kUnitMHz, kFormatMA);
  const struct {
    double F;
    int32_t Format;
    std::optional<CDataset> Expected;
  } cases[] = {
      {1.5, kFormatRI, CDataset{0.5, 0.5}},
      {1.5, kFormatMA, CDataset{std::sqrt(0.5), 45}},
      {1.5, kFormatDB, CDataset{20 * std::log10(std::sqrt(0.5)), 45}},
      {1.0, kFormatMA, CDataset{1, 0}},   // an exact hit is the sample
      {2.0, kFormatMA, CDataset{1, 90}},  // the first of two at one frequency
      {3.0, kFormatRI, CDataset{2.5, 0}}, // between the second 2 GHz point and 4 GHz
      {4.0, kFormatMA, CDataset{2, 0}},   // the last point is inside
      {0.999, kFormatMA, std::nullopt},
      {4.001, kFormatMA, std::nullopt},
      {std::nan(""), kFormatMA, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<CDataset> value = ComparedValueAt(file, 0, c.F, kUnitGHz, c.Format);
    ASSERT_EQ(value.has_value(), c.Expected.has_value()) << c.F;
    if (!value) continue;
    EXPECT_NEAR(value->ValueA, c.Expected->ValueA, 1e-12) << c.F << " " << c.Format;
    EXPECT_NEAR(value->ValueB, c.Expected->ValueB, 1e-12) << c.F << " " << c.Format;
  }
  // A neighbour that is not finite gives NaN; no trace at all, nothing.
  const CTouchstone gap = OnePort({1, 2}, {{1, 0}, {std::nan(""), 0}}, kUnitGHz, kFormatRI);
  EXPECT_TRUE(std::isnan(ComparedValueAt(gap, 0, 1.5, kUnitGHz, kFormatRI)->ValueA));
  EXPECT_FALSE(ComparedValueAt(gap, 1, 1.5, kUnitGHz, kFormatRI));
}

std::string Table(const CComparedFiles& files, const CTouchstone& network,
                  const std::vector<uint8_t>& marks) {
  std::ostringstream out;
  EXPECT_TRUE(WriteComparedTraceTable(files, network, marks, out));
  return out.str();
}

TEST(ComparedTable, ColumnsAfterTheNetworksAgainstAFixture) {
  CTouchstone network;
  ASSERT_EQ(LoadTouchstoneFile(FixturePath("compare_main.s2p"), network).Status, LoadStatus::kLoaded);
  CComparedFiles files;
  ASSERT_EQ(files.Add(FixturePath("compare_sim_mhz.s2p"), kKindS).Status, CompareStatus::kAdded);
  // S21 marked: 1 GHz lies before the file's 1.5 GHz (empty), 2 GHz between
  // 1.5 and 2.5 GHz (interpolated), 3 GHz on its last point.
  EXPECT_EQ(Table(files, network, {0, 1, 0, 0}), ReadFixture("compare_main_sim.csv"));
}

TEST(ComparedTable, HeadersPerFileAndTraceAndMissingPortPairs) {
  CTouchstone network;
  ASSERT_EQ(LoadTouchstoneFile(FixturePath("compare_main.s2p"), network).Status, LoadStatus::kLoaded);
  network.DataFormat = kFormatDB;  // the titles follow the network's format
  CComparedFiles files;
  files.Add(FixturePath("compare_short.s1p"), kKindS);    // S11 only
  files.Add(FixturePath("compare_sim_mhz.s2p"), kKindS);
  const std::string table = Table(files, network, {1, 1, 0, 0});
  EXPECT_EQ(table.substr(0, table.find('\n')),
            "Frequency (GHz),S11 dB,S11 Angle,S21 dB,S21 Angle,"
            "compare_short.s1p: S11 dB,compare_short.s1p: S11 Angle,"
            "compare_sim_mhz.s2p: S11 dB,compare_sim_mhz.s2p: S11 Angle,"
            "compare_sim_mhz.s2p: S21 dB,compare_sim_mhz.s2p: S21 Angle");
  // Without a compared file the table is the network's alone.
  std::ostringstream alone;
  WriteTraceTable(network, std::vector<uint8_t>{1, 1, 0, 0}, alone);
  EXPECT_EQ(Table(CComparedFiles(), network, {1, 1, 0, 0}), alone.str());
}

}  // namespace
