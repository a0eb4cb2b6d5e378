// SPDX-License-Identifier: GPL-3.0-or-later
// The compared files' traces for the Analysis window: names, the network's
// frequency unit, the port pairs the file has, files of another kind.
#include "compare/ComparedAnalysis.h"

#include <vector>

#include "TestSupport.h"
#include "touchstone/Load.h"

namespace {

TEST(ComparedAnalysis, TracesNamedByFileInTheNetworksUnit) {
  CTouchstone network;
  ASSERT_EQ(LoadTouchstoneFile(FixturePath("compare_main.s2p"), network).Status, LoadStatus::kLoaded);
  CComparedFiles files;
  ASSERT_EQ(files.Add(FixturePath("compare_sim_mhz.s2p"), kKindS).Status, CompareStatus::kAdded);
  ASSERT_EQ(files.Add(FixturePath("compare_short.s1p"), kKindS).Status, CompareStatus::kAdded);
  const std::vector<uint8_t> marks = {1, 1, 0, 0};  // S11, S21
  const std::vector<CAnalysisTrace> traces = ComparedAnalysisTraces(files, network, marks);
  ASSERT_EQ(traces.size(), 3u);  // the 1-port has no S21
  EXPECT_EQ(traces[0].Name, "compare_sim_mhz.s2p: S11");
  EXPECT_EQ(traces[1].Name, "compare_sim_mhz.s2p: S21");
  EXPECT_EQ(traces[2].Name, "compare_short.s1p: S11");
  EXPECT_EQ(*traces[1].Frequencies, (std::vector<double>{1.5, 2.5, 3.0}));  // MHz in GHz
  EXPECT_EQ(traces[1].HzPerUnit, 1e9);
  EXPECT_EQ(traces[1].Values[2], CComplex(8, 8));
  EXPECT_TRUE(traces[0].IsReflection());
  EXPECT_FALSE(traces[1].IsReflection());
  // Each names the network's trace its differences are taken to, and the
  // Smith chart's note names the file.
  EXPECT_EQ(traces[1].ComparedWith, "S21");
  EXPECT_EQ(traces[2].ComparedWith, "S11");
  EXPECT_EQ(traces[0].NotOnSmith, "");
  EXPECT_EQ(traces[1].NotOnSmith.rfind("compare_sim_mhz.s2p: S21 is a transmission", 0), 0u) << traces[1].NotOnSmith;

  network.ParameterKind = kKindZ;  // after S to Z: the S files are not shown
  EXPECT_TRUE(ComparedAnalysisTraces(files, network, marks).empty());
}

}  // namespace
