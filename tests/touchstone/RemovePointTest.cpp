// SPDX-License-Identifier: GPL-3.0-or-later
// Removing the first frequency point of a network.
#include "NetworkFixtures.h"
#include "TestSupport.h"
#include "touchstone/RemovePoint.h"

namespace {

// In CountingTwoPort, point 2 holds the numbers 9 to 16, so after the first point goes, trace t
// starts with (9 + 2t, 10 + 2t). DataFormat must come through unchanged.
TEST(RemoveFirstPoint, DropsThePointAndTheFirstSampleOfEveryTrace) {
  CTouchstone n = CountingTwoPort();
  n.DataFormat = kFormatDB;
  ASSERT_TRUE(RemoveFirstPoint(n));
  ASSERT_EQ(2u, n.Frequencies.size());
  EXPECT_EQ(2.0, n.Frequencies[0].Frequency);
  for (int t = 0; t < 4; ++t) {
    ASSERT_EQ(2u, n.Traces[t].size());
    EXPECT_EQ(8.0 + 2 * t + 1, n.Traces[t][0].ValueA) << t;  // point 2's values
    EXPECT_EQ(8.0 + 2 * t + 2, n.Traces[t][0].ValueB) << t;
  }
  EXPECT_EQ(kFormatDB, n.DataFormat);
}

// An empty trace does not stop the removal, and three calls empty the 3-point network. The fourth
// call returns false and keeps all four traces.
TEST(RemoveFirstPoint, DownToNothingThenRefuses) {
  CTouchstone n = CountingTwoPort();
  n.Traces[3].clear();  // a ragged network: one trace without samples
  EXPECT_TRUE(RemoveFirstPoint(n));
  EXPECT_TRUE(RemoveFirstPoint(n));
  EXPECT_TRUE(RemoveFirstPoint(n));
  EXPECT_TRUE(n.Frequencies.empty());
  ASSERT_EQ(4u, n.Traces.size());
  for (const CTrace& trace : n.Traces) EXPECT_TRUE(trace.empty());
  EXPECT_FALSE(RemoveFirstPoint(n));
  EXPECT_EQ(4u, n.Traces.size());
}

}  // namespace
