// SPDX-License-Identifier: GPL-3.0-or-later
// The compared files in the table of one quantity, against tables computed
// independently (complex arithmetic, numpy's unwrap and gradient rules) in
// compare_main_quantities.csv: one table per quantity under a line "# key".
#include "compare/ComparedQuantities.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "TestSupport.h"
#include "touchstone/Load.h"

namespace {

// The table under "# key" in the fixture.
std::string ExpectedTable(const std::string& key) {
  const std::string all = ReadFixture("compare_main_quantities.csv");
  const std::size_t begin = all.find("# " + key + "\n");
  if (begin == std::string::npos) return "missing " + key;
  const std::size_t first = all.find('\n', begin) + 1;
  const std::size_t end = all.find("\n# ", first);
  return all.substr(first, end == std::string::npos ? std::string::npos : end + 1 - first);
}

TEST(ComparedQuantities, EachQuantityByTheMarkersRuleAgainstAnIndependentTable) {
  // compare_main.s2p (RI, 1 .. 3 GHz) with S11 and S21 shown, beside a MHz
  // file from 1.5 to 3 GHz: 1 GHz lies before it (empty), 2 GHz halfway
  // between its first two samples, 3 GHz on its last one.
  //   dB, phase, VSWR: from the complex value interpolated at 2 GHz; VSWR
  //   2.3333 from |G| 0.4 (not 2.75 = (1.5 + 4) / 2), none at |G| = 1;
  //   unwrapped phase: 190 deg between its 170 and 210 (the phase is -170);
  //   group delay: the average of its own first two samples' delays.
  CTouchstone network;
  ASSERT_EQ(LoadTouchstoneFile(FixturePath("compare_main.s2p"), network).Status, LoadStatus::kLoaded);
  CComparedFiles files;
  ASSERT_EQ(files.Add(FixturePath("compare_quantity_mhz.s2p"), kKindS).Status, CompareStatus::kAdded);
  const std::vector<uint8_t> marks = {1, 1, 0, 0};
  const std::vector<CAnalysisTrace> traces = TracesOfNetwork(network, marks);
  for (const char* key : {"db", "phase", "phase-unwrapped", "group-delay", "vswr"}) {
    SCOPED_TRACE(key);
    const CQuantity& quantity = *FindQuantity(key);
    std::ostringstream out;
    ASSERT_TRUE(WriteQuantityTable(traces, quantity, "GHz", out,
                                   ComparedQuantityColumns(files, network, marks, quantity)));
    ExpectCsvClose(ExpectedTable(key), out.str());
  }
}

TEST(ComparedQuantities, NoColumnsWithoutAFileOfTheNetworksKindOrAPortPair) {
  CTouchstone network;
  ASSERT_EQ(LoadTouchstoneFile(FixturePath("compare_main.s2p"), network).Status, LoadStatus::kLoaded);
  CComparedFiles files;
  const CQuantity& db = *FindQuantity("db");
  EXPECT_TRUE(ComparedQuantityColumns(files, network, std::vector<uint8_t>{1, 1, 0, 0}, db).empty());
  // A 1-port has S11 only: beside S11 and S21 one column, named for S11.
  ASSERT_EQ(files.Add(FixturePath("compare_short.s1p"), kKindS).Status, CompareStatus::kAdded);
  const std::vector<CQuantityColumn> columns =
      ComparedQuantityColumns(files, network, std::vector<uint8_t>{1, 1, 0, 0}, db);
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].Title, "compare_short.s1p: S11 dB");
  ASSERT_EQ(columns[0].Values.size(), 3u);  // one per frequency of the network
  // 0.5 + 0.5j at 1 GHz, 0.5 - 0.5j at 3 GHz: 0.5 at 2 GHz, -6.02 dB (not
  // the -3.01 dB of both samples).
  EXPECT_CLOSE(20 * std::log10(std::sqrt(0.5)), columns[0].Values[0]);
  EXPECT_CLOSE(20 * std::log10(0.5), columns[0].Values[1]);
  // After S to Z the file (S) no longer lies beside the network (Z).
  network.ParameterKind = kKindZ;
  EXPECT_TRUE(ComparedQuantityColumns(files, network, std::vector<uint8_t>{1, 1, 0, 0}, db).empty());
}

}  // namespace
