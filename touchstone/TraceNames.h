// SPDX-License-Identifier: GPL-3.0-or-later
// Names of the traces as scripts and tables use them: the parameter letter
// and the port pair, "S21" for trace 1 of a 2-port S network. From 10 ports
// on the two port numbers are joined by an underscore: "S10_2".
//
// A mixed-mode network (MixedModePorts.h) names its ports D1, D2 … C1, C2 …
// instead: "SDD21" is the differential mode at D1 from D2, "SCD11" the
// common mode at C1 from D1; from 10 pairs on "SDD10_2".
//
// Trace order is the pair order of a frequency record: 11, 21, 12, 22 for a
// 2-port, row by row (11, 12, 13, 21, ...) for every other port count.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "touchstone/Network.h"

// "S", "Y", "Z", "H" or "G"; an unknown code reads as "S", as the writer does.
const char* ParameterLetter(int32_t kind);

// "GHz", "MHz", "KHz" or "Hz", as the unit label shows it; unknown: "GHz".
const char* FrequencyUnitText(int32_t unit);

// The port pair of a trace as two numbers: trace 1 of a 2-port is (2, 1),
// trace 1 of a 3-port (1, 2). Ports of 0 give (0, 0).
struct CTracePorts {
  int First = 0, Second = 0;
  friend bool operator==(const CTracePorts&, const CTracePorts&) = default;
};
CTracePorts PortPairOf(int ports, std::size_t trace);

// The trace of a port pair in a network of `ports` ports (the inverse of
// PortPairOf); nothing for a pair beyond its ports: (3, 1) in a 2-port.
std::optional<std::size_t> TraceOfPortPair(int ports, CTracePorts pair);

// The port pair of a trace: "21" (or "10_2" from 10 ports on).
std::string PortPairText(int ports, std::size_t trace);

// The trace of the parameter at port `row` from port `col` (from 0): the
// transpose of row-by-row order for a 2-port (11, 21, 12, 22).
std::size_t TraceOfPortPair(int ports, std::size_t row, std::size_t col);

// ParameterLetter + PortPairText: "S21", or for a mixed-mode network
// ParameterLetter + the two modes + the two pair numbers: "SDD21", "SCD11".
std::string TraceName(const CTouchstone& network, std::size_t trace);

// The trace a name stands for, with or without the letter and in any letter
// case ("S21", "s21", "21"; "S10_2", "10_2"; "SDD21", "dd21" for a
// mixed-mode network); nothing for a name that is not
// one of the network's traces (a wrong letter included).
std::optional<std::size_t> FindTrace(const CTouchstone& network, std::string_view name);
