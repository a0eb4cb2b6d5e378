// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "touchstone/Network.h"

namespace {

TEST(NetworkTest, ClearNetworkEmptiesRaggedTracesAndKeepsSettings) {
  CTouchstone network;
  network.FrequencyUnit = kUnitMHz;
  network.ParameterKind = kKindZ;
  network.DataFormat = kFormatRI;
  network.Reference = 75;
  network.Frequencies = {{1}, {2}, {3}};
  // Longer, equal, shorter and empty traces, as a malformed file leaves them.
  network.Traces = {CTrace(5), CTrace(3), CTrace(1), CTrace()};

  network.ClearNetwork();

  EXPECT_TRUE(network.Frequencies.empty());
  EXPECT_TRUE(network.Traces.empty());
  // BytesKept sums list capacities, so zero here means the storage was released, not only emptied.
  EXPECT_EQ(0u, network.BytesKept());
  EXPECT_EQ(kUnitMHz, network.FrequencyUnit);
  EXPECT_EQ(kKindZ, network.ParameterKind);
  EXPECT_EQ(kFormatRI, network.DataFormat);
  EXPECT_EQ(75, network.Reference);
}

TEST(NetworkTest, PortCountIsIntegerSquareRootOfTraceCount) {
  // The expected port count is the integer square root of the trace count, rounded down: 8 traces
  // give 2 ports, and 9999 give 99 because 100 squared is 10000.
  const struct {
    std::size_t Traces;
    int Ports;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {5, 2}, {8, 2}, {9, 3}, {15, 3}, {16, 4}, {17, 4}, {10000, 100}, {9999, 99}};
  for (const auto& c : cases) {
    CTouchstone network;
    // Only the trace count matters, so empty traces are enough.
    network.Traces.resize(c.Traces);
    EXPECT_EQ(c.Ports, network.PortCount()) << c.Traces << " traces";
  }
}

TEST(NetworkTest, BytesKeptCountsCapacityOfEveryList) {
  CTouchstone network;
  network.Frequencies.reserve(10);
  network.Traces.resize(2);
  network.Traces[0].reserve(10);
  network.Traces[1].reserve(4);
  // The expectation reads capacity() rather than the reserved counts, because a vector may reserve
  // more than it is asked for. Traces count per CTrace slot, and samples per CDataset slot of each
  // trace.
  const std::size_t expected = network.Frequencies.capacity() * sizeof(CFrequency) +
                               network.Traces.capacity() * sizeof(CTrace) +
                               (network.Traces[0].capacity() + network.Traces[1].capacity()) * sizeof(CDataset);
  EXPECT_EQ(expected, network.BytesKept());
}

}  // namespace
