// SPDX-License-Identifier: GPL-3.0-or-later
// What the port grid marks select: the shown trace count and the extents of
// both graphs, with marks and traces that do not match.
#include "netmath/Selection.h"

#include <cmath>
#include <limits>
#include <vector>

#include "TestSupport.h"
#include "NetworkFixtures.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct SelectionCase {
  const char* Name;
  std::vector<uint8_t> Marks;
  int32_t Count;
  double MinA, MaxA, MinB, MaxB;
};

TEST(ComputeSelection, CountsMarkedTracesAndTheirExtents) {
  const CTouchstone network = CountingTwoPort();
  const SelectionCase cases[] = {
      {"S11 alone", {1, 0, 0, 0}, 1, 1, 17, 2, 18},
      {"S21 and S22", {0, 1, 0, 1}, 2, 3, 23, 4, 24},
      {"every trace", {1, 1, 1, 1}, 4, 1, 23, 2, 24},
      {"any non-zero byte marks", {0, 0, 7, 0}, 1, 5, 21, 6, 22},
      {"nothing marked", {0, 0, 0, 0}, 0, 0, 0, 0, 0},
      {"no marks at all", {}, 0, 0, 0, 0, 0},
      {"fewer marks than traces", {0, 1}, 1, 3, 19, 4, 20},
      // A 3-port grid left over from a failed load: marks 4..8 have no trace.
      {"marks past the end skipped", {1, 0, 0, 0, 0, 1, 0, 0, 1}, 1, 1, 17, 2, 18},
      {"only marks past the end", {0, 0, 0, 0, 1, 1, 1, 1, 1}, 0, 0, 0, 0, 0},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const CSelection s = ComputeSelection(network, c.Marks);
    EXPECT_EQ(c.Count, s.ShownTraceCount);
    EXPECT_EQ(c.MinA, s.MinA);
    EXPECT_EQ(c.MaxA, s.MaxA);
    EXPECT_EQ(c.MinB, s.MinB);
    EXPECT_EQ(c.MaxB, s.MaxB);
  }
}

// Magnitudes 0.1 .. 0.9 and angles -170 .. 170 in an order where the first
// sample is neither extreme on either graph.
TEST(ComputeSelection, ExtentsCoverEverySampleWhateverTheOrder) {
  CTouchstone network;
  network.Frequencies = {{1}, {2}, {3}, {4}};
  network.Traces = {{{0.5, 20}, {0.1, 170}, {0.9, -170}, {0.3, 0}}};
  const std::vector<uint8_t> marks = {1};
  const CSelection s = ComputeSelection(network, marks);
  EXPECT_EQ(1, s.ShownTraceCount);
  EXPECT_EQ(0.1, s.MinA);
  EXPECT_EQ(0.9, s.MaxA);
  EXPECT_EQ(-170, s.MinB);
  EXPECT_EQ(170, s.MaxB);
}

TEST(ComputeSelection, MarkedTraceWithoutSamplesContributesNothing) {
  CTouchstone network = CountingTwoPort();
  // No storage at all (data() is null), as a load that stops before the first
  // record leaves a trace: nothing may be read through it, not even its address.
  network.Traces[0] = CTrace{};
  const std::vector<uint8_t> s11AndS21 = {1, 1, 0, 0};
  const CSelection s = ComputeSelection(network, s11AndS21);
  EXPECT_EQ(1, s.ShownTraceCount);  // only S21 is shown
  EXPECT_EQ(3, s.MinA);
  EXPECT_EQ(19, s.MaxA);

  const std::vector<uint8_t> s11Alone = {1, 0, 0, 0};
  const CSelection empty = ComputeSelection(network, s11Alone);
  EXPECT_EQ(0, empty.ShownTraceCount);
  EXPECT_EQ(0, empty.MinA);
  EXPECT_EQ(0, empty.MaxB);
}

TEST(ComputeSelection, NonFiniteValuesAreSkipped) {
  CTouchstone network;
  network.Frequencies = {{1}, {2}, {3}};
  network.Traces = {
      // Starts with not-a-number: the extents still come from the rest.
      {{kNaN, -kInf}, {2, 5}, {kInf, kNaN}},
      {{4, 7}, {-kInf, 1}, {3, kInf}},
  };
  const std::vector<uint8_t> marks = {1, 1};
  const CSelection s = ComputeSelection(network, marks);
  EXPECT_EQ(2, s.ShownTraceCount);
  EXPECT_EQ(2, s.MinA);
  EXPECT_EQ(4, s.MaxA);
  EXPECT_EQ(1, s.MinB);
  EXPECT_EQ(7, s.MaxB);
}

TEST(ComputeSelection, GraphWithoutFiniteValueGetsZeroToZero) {
  CTouchstone network;
  network.Frequencies = {{1}, {2}};
  network.Traces = {{{kNaN, -3}, {kInf, -1}}};
  const std::vector<uint8_t> marks = {1};
  const CSelection s = ComputeSelection(network, marks);
  EXPECT_EQ(1, s.ShownTraceCount);  // the trace has samples: it is shown
  EXPECT_EQ(0, s.MinA);
  EXPECT_EQ(0, s.MaxA);
  EXPECT_EQ(-3, s.MinB);
  EXPECT_EQ(-1, s.MaxB);
}

}  // namespace
