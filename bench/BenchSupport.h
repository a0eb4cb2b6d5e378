// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the benchmarks: a reporter that keeps every run's time
// for the summaries, and the window's rescale after marking traces.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <cstdint>
#include <map>
#include <streambuf>
#include <string>
#include <vector>

#include "cursor/Cursor.h"
#include "netmath/Selection.h"

// An output buffer that appends to a string reserved in advance.
class CStringBuffer final : public std::streambuf {
 public:
  std::string Text;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override {
    Text.append(data, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) Text.push_back(traits_type::to_char_type(c));
    return c;
  }
};

// A field of this process's /proc/self/status in KiB: StatusKiB("VmHWM:")
// is the peak resident memory; -1 when the field is missing.
inline long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

// Console output as usual, plus the real time per iteration of every run.
class CRecordingReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Seconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        Seconds[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
    ConsoleReporter::ReportRuns(runs);
  }
};

// What the window does when the marks change: the selection's extents, the
// frequency extent of the file, and both graphs' axes scaled from them.
inline void ScaleToSelection(const CTouchstone& network, const std::vector<uint8_t>& marks,
                             CGraphConf& a, CGraphConf& b) {
  const CSelection selection = ComputeSelection(network, marks);
  for (CGraphConf* g : {&a, &b}) {
    g->DataXmin = network.Frequencies.front().Frequency;
    g->DataXmax = network.Frequencies.back().Frequency;
  }
  StoreExtents(selection, a, b);
  RescaleGraphConfs(a, b);
}

// A coupler-like MA network from 1 to 20 GHz: smooth magnitude responses
// with some ripple, angles wrapping through -180 .. 180. `shift` moves every
// response a little, so compared files differ from the network.
inline CTouchstone MakeCouplerNetwork(int ports, int points, double shift = 0) {
  CTouchstone n;
  n.Reference = 50.0;
  n.Frequencies.reserve(static_cast<std::size_t>(points));
  for (int i = 0; i < points; ++i) n.Frequencies.push_back({1.0 + 19.0 * i / (points - 1)});
  n.Traces.resize(static_cast<std::size_t>(ports) * static_cast<std::size_t>(ports));
  for (int t = 0; t < ports * ports; ++t) {
    CTrace& trace = n.Traces[static_cast<std::size_t>(t)];
    trace.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
      const double f = n.Frequencies[static_cast<std::size_t>(i)].Frequency;
      const double magnitude =
          0.5 + 0.3 * std::sin(0.7 * f + t + shift) + 0.05 * std::sin(37.0 * f * (1 + t % 3));
      const double angle = std::remainder(-40.0 * f * (1 + t % 4) + 13.0 * t + 20 * shift, 360.0);
      trace.push_back({magnitude, angle});
    }
  }
  return n;
}
