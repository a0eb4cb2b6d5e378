// SPDX-License-Identifier: GPL-3.0-or-later
// The work after a load on several threads against one: the format
// conversions and the selection extents of a network big enough to be
// split must come out the same to the bit, refusals included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "netmath/Formats.h"
#include "netmath/Selection.h"
#include "netmath/TraceTable.h"
#include "workers/Workers.h"

namespace {

// 4 ports x 40,000 points (640,000 samples, above the split of both), values
// drawn at random with zeros of both signs, negative magnitudes, NaN and
// infinities sprinkled in, and the extremes placed as ties (0 and -0).
CTouchstone RandomNetwork(unsigned seed, bool specials) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(-2.0, 2.0), angle(-400.0, 400.0);
  CTouchstone network;
  network.DataFormat = kFormatMA;
  const std::size_t points = 40000;
  for (std::size_t i = 0; i < points; ++i) network.Frequencies.push_back({1.0 + static_cast<double>(i)});
  network.Traces.resize(16);
  const double special[] = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (CTrace& trace : network.Traces) {
    for (std::size_t i = 0; i < points; ++i) {
      CDataset sample{value(random), angle(random)};
      if (specials && random() % 97 == 0) sample.ValueA = special[random() % 5];
      if (specials && random() % 89 == 0) sample.ValueB = special[random() % 5];
      trace.push_back(sample);
    }
  }
  return network;
}

bool SameBits(const CTouchstone& a, const CTouchstone& b) {
  if (a.DataFormat != b.DataFormat || a.Traces.size() != b.Traces.size()) return false;
  for (std::size_t t = 0; t < a.Traces.size(); ++t) {
    if (a.Traces[t].size() != b.Traces[t].size()) return false;
    if (std::memcmp(a.Traces[t].data(), b.Traces[t].data(), a.Traces[t].size() * sizeof(CDataset)) != 0) return false;
  }
  return true;
}

class ParallelWorkTest : public ::testing::Test {
 protected:
  void TearDown() override { SetWorkerThreadCount(0); }
};

TEST_F(ParallelWorkTest, FormatConversionsAreTheSameOnManyThreads) {
  for (bool specials : {false, true}) {
    const CTouchstone start = RandomNetwork(7, specials);
    for (int32_t first : {kFormatMA, kFormatDB, kFormatRI}) {
      for (int32_t second : {kFormatMA, kFormatDB, kFormatRI}) {
        SCOPED_TRACE(std::to_string(first) + " -> " + std::to_string(second) + (specials ? " with specials" : ""));
        CTouchstone one = start, many = start;
        SetWorkerThreadCount(1);
        const bool oneFirst = ConvertFormat(one, first), oneSecond = ConvertFormat(one, second);
        SetWorkerThreadCount(3);
        EXPECT_EQ(oneFirst, ConvertFormat(many, first));
        EXPECT_EQ(oneSecond, ConvertFormat(many, second));
        EXPECT_TRUE(SameBits(one, many));
      }
    }
  }
}

// A zero magnitude anywhere refuses dB and changes nothing, found by
// whichever thread holds it.
TEST_F(ParallelWorkTest, ARefusalFoundOnAnyThreadChangesNothing) {
  const CTouchstone start = RandomNetwork(3, false);
  for (std::size_t trace : {0u, 7u, 15u}) {
    CTouchstone network = start;
    network.Traces[trace][39999].ValueA = 0.0;
    const CTouchstone before = network;
    SetWorkerThreadCount(3);
    EXPECT_FALSE(ConvertFormat(network, kFormatDB));
    EXPECT_TRUE(SameBits(before, network));
  }
}

TEST_F(ParallelWorkTest, SelectionExtentsAreTheSameOnManyThreads) {
  CTouchstone network = RandomNetwork(11, true);
  // Ties of 0 and -0 as both extremes: the first in trace order must win.
  for (CTrace& trace : network.Traces)
    for (CDataset& sample : trace) sample.ValueB = std::fmod(sample.ValueB, 1.0) == 0 ? sample.ValueB : 0.0;
  network.Traces[0][0].ValueB = 0.0;  // the first of the ties: the extents are +0
  for (std::size_t t = 1; t < 16; ++t) network.Traces[t][0].ValueB = -0.0;
  std::vector<std::vector<uint8_t>> markings = {std::vector<uint8_t>(16, 1), std::vector<uint8_t>(16, 0)};
  markings[1][5] = markings[1][12] = 1;
  for (const std::vector<uint8_t>& marks : markings) {
    SetWorkerThreadCount(1);
    const CSelection one = ComputeSelection(network, marks);
    SetWorkerThreadCount(3);
    const CSelection many = ComputeSelection(network, marks);
    EXPECT_EQ(one.ShownTraceCount, many.ShownTraceCount);
    for (auto [x, y] : {std::pair{one.MinA, many.MinA}, {one.MaxA, many.MaxA}, {one.MinB, many.MinB},
                        {one.MaxB, many.MaxB}})
      EXPECT_EQ(0, std::memcmp(&x, &y, sizeof(double))) << x << " " << y;
  }
}

// The CSV table of shown traces: the same bytes on every thread count, with
// a trace shorter than the others (empty fields) and values that are not finite.
TEST_F(ParallelWorkTest, TheTraceTableIsTheSameOnManyThreads) {
  CTouchstone network = RandomNetwork(5, true);
  network.Traces[6].resize(30000);
  std::vector<uint8_t> marks(16, 1);
  marks[2] = 0;
  std::string tables[2];
  for (unsigned threads : {1u, 3u}) {
    SetWorkerThreadCount(threads);
    std::ostringstream out;
    ASSERT_TRUE(WriteTraceTable(network, marks, out));
    tables[threads == 1 ? 0 : 1] = out.str();
  }
  EXPECT_GT(tables[0].size(), 10u << 20);
  EXPECT_TRUE(tables[0] == tables[1]);
}

}  // namespace
