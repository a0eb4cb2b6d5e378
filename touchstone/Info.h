// SPDX-License-Identifier: GPL-3.0-or-later
// A summary of a loaded network, for `quelvora --info`: its settings, its
// frequency range and the value extents of every trace, as text or JSON.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "touchstone/Network.h"

struct CTraceInfo {
  std::string Name;     // "S21"
  std::size_t Samples = 0;
  // Extents over the finite samples only; nothing when a trace has none.
  std::optional<double> AMin, AMax, BMin, BMax;
};

struct CNetworkInfo {
  int Ports = 0;
  std::size_t Points = 0;
  std::string Unit;     // "GHz", "MHz", "KHz", "Hz"
  std::string Kind;     // "S" ...
  std::string Format;   // "MA", "DB", "RI"
  double Reference = 0.0;
  // Smallest and largest finite frequency; nothing without one.
  std::optional<double> FrequencyMin, FrequencyMax;
  std::vector<CTraceInfo> Traces;  // trace order
};

CNetworkInfo DescribeNetwork(const CTouchstone& network);

// Readable lines, numbers in the general number format ("Inf" for an
// infinite value, "-" where there is none):
//   File:       filter.s2p
//   Ports:      2
//   ...
//   Trace  Samples  A min  A max  B min  B max
//   S11    101      0.1    0.9    -170   170
std::string InfoText(const CNetworkInfo& info, const std::string& file);

// One JSON object with the keys file, ports, points, unit, kind, format,
// reference, frequency_min, frequency_max and traces (a list of objects
// with name, samples, a_min, a_max, b_min, b_max). Numbers are written by
// JsonNumber (touchstone/Json.h): the shortest text that reads back as the
// same double. A missing value is null; an infinite one is the string "Inf"
// or "-Inf" (JSON has no such number).
std::string InfoJson(const CNetworkInfo& info, const std::string& file);
