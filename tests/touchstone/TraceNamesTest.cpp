// SPDX-License-Identifier: GPL-3.0-or-later
// Trace names: the letter and the port pair in trace order, and the names
// --traces accepts.
#include "touchstone/TraceNames.h"

#include <vector>

#include "TestSupport.h"

namespace {

// The network built here has one frequency and ports² traces of one sample each. ParameterKind
// supplies the letter TraceName puts first.
CTouchstone Network(int ports, int32_t kind = kKindS) {
  CTouchstone network;
  network.ParameterKind = kind;
  network.Frequencies = {{1.0}};
  network.Traces.assign(static_cast<std::size_t>(ports) * ports, CTrace{{1.0, 0.0}});
  return network;
}

// Only 2 ports use the 1.x order 11 21 12 22, while other port counts go row by row. At 12 ports
// the indices take an underscore: trace 9 * 12 + 1 = 109 is row 10, column 2, giving "Z10_2".
TEST(TraceNames, FollowTheTraceOrderOfEachPortCount) {
  const struct {
    int Ports;
    std::vector<std::string> Names;
  } cases[] = {
      {1, {"S11"}},
      {2, {"S11", "S21", "S12", "S22"}},  // a 2-port record: 11, 21, 12, 22
      {3, {"S11", "S12", "S13", "S21", "S22", "S23", "S31", "S32", "S33"}},
  };
  for (const auto& c : cases) {
    const CTouchstone network = Network(c.Ports);
    for (std::size_t t = 0; t < c.Names.size(); ++t) EXPECT_EQ(TraceName(network, t), c.Names[t]);
  }
  const CTouchstone twelve = Network(12, kKindZ);
  EXPECT_EQ(TraceName(twelve, 0), "Z1_1");
  EXPECT_EQ(TraceName(twelve, 9 * 12 + 1), "Z10_2");
  EXPECT_EQ(TraceName(twelve, 143), "Z12_12");
}

// The letter is optional and matched without regard to case, but it must be the file's own letter.
// A name is refused if it is out of range, carries a leading zero or a trailing space, or has the
// wrong form for its port count. A 2-port network refuses "2_1", and a 12-port network refuses
// "102" while taking "10_2".
TEST(TraceNames, FindTakesNamesWithOrWithoutTheLetter) {
  const CTouchstone two = Network(2);
  const struct {
    const char* Name;
    std::optional<std::size_t> Trace;
  } cases[] = {
      {"S21", 1}, {"21", 1}, {"s12", 2}, {"22", 3}, {"11", 0},
      {"Z21", std::nullopt},  // not the file's letter
      {"31", std::nullopt}, {"2_1", std::nullopt}, {"", std::nullopt}, {"S", std::nullopt},
      {"021", std::nullopt}, {"S21 ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FindTrace(two, c.Name), c.Trace) << c.Name;
  const CTouchstone twelve = Network(12);
  EXPECT_EQ(FindTrace(twelve, "S10_2"), std::optional<std::size_t>(9 * 12 + 1));
  EXPECT_EQ(FindTrace(twelve, "10_2"), std::optional<std::size_t>(9 * 12 + 1));
  EXPECT_EQ(FindTrace(twelve, "102"), std::nullopt);
}

// A fifth trace beyond 2 x 2 does not shift the names of the first four. An empty network names
// trace 0 with the bare letter "S" and finds no trace.
TEST(TraceNames, ExtraTracesOfAMalformedFileHaveNoName) {
  CTouchstone five = Network(2);
  five.Traces.push_back(CTrace{});
  EXPECT_EQ(FindTrace(five, "S22"), std::optional<std::size_t>(3));
  CTouchstone empty;
  EXPECT_EQ(FindTrace(empty, "11"), std::nullopt);
  EXPECT_EQ(TraceName(empty, 0), "S");
}

}  // namespace
