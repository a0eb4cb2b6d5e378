// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the benchmarks: a reporter that keeps every run's time
// for the summaries, and the window's rescale after marking traces.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cursor/Cursor.h"
#include "netmath/Selection.h"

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
