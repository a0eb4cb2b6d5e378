// Names of the traces as scripts and tables use them: the parameter letter
// and the port pair, "S21" for trace 1 of a 2-port S network. From 10 ports
// on the two port numbers are joined by an underscore: "S10_2".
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
struct CPortPair {
  int First = 0, Second = 0;
  friend bool operator==(const CPortPair&, const CPortPair&) = default;
};
CPortPair PortPairOf(int ports, std::size_t trace);

// The trace of a port pair in a network of `ports` ports (the inverse of
// PortPairOf); nothing for a pair beyond its ports: (3, 1) in a 2-port.
std::optional<std::size_t> TraceOfPortPair(int ports, CPortPair pair);

// The port pair of a trace: "21" (or "10_2" from 10 ports on).
std::string PortPairText(int ports, std::size_t trace);

// ParameterLetter + PortPairText: "S21".
std::string TraceName(const CTouchstone& network, std::size_t trace);

// The trace a name stands for, with or without the letter and in any letter
// case ("S21", "s21", "21"; "S10_2", "10_2"); nothing for a name that is not
// one of the network's traces (a wrong letter included).
std::optional<std::size_t> FindTrace(const CTouchstone& network, std::string_view name);
