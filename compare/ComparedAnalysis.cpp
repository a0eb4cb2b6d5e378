// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/ComparedAnalysis.h"

#include <memory>
#include <optional>

#include "compare/ComparedView.h"
#include "touchstone/TraceNames.h"

// Each file shown beside the network contributes the marked cells that have a matching trace in
// it; those traces are read from the file's own network, then renamed and given the network's
// frequency unit.
std::vector<CAnalysisTrace> ComparedAnalysisTraces(const CComparedFiles& files,
                                                   const CTouchstone& network, CMarks marks) {
  std::vector<CAnalysisTrace> traces;
  for (std::size_t i = 0; i < files.Size(); ++i) {
    const CComparedFile& file = files[i];
    if (!ShownBeside(file, network)) continue;
    std::vector<std::size_t> matched, names;
    // The loop stops at the shorter of the marks and the network's traces.
    for (std::size_t t = 0; t < marks.size() && t < network.Traces.size(); ++t) {
      if (marks[t] == 0) continue;
      // matched holds the file's trace index and names the network's, pushed together, so entry k
      // of each refers to the same marked cell.
      if (const std::optional<std::size_t> match = MatchingTrace(network, t, file.Network)) {
        matched.push_back(*match);
        names.push_back(t);
      }
    }
    if (matched.empty()) continue;
    // One frequency list per file, in the network's unit, shared by its traces.
    const auto frequencies = std::make_shared<const std::vector<double>>(
        ScaledFrequencies(file.Network, network.FrequencyUnit));
    std::vector<CAnalysisTrace> own = TracesByIndex(file.Network, matched);
    for (std::size_t k = 0; k < own.size(); ++k) {
      CAnalysisTrace& trace = own[k];
      // With the network's "S21" and file "sim.s2p", the name becomes "sim.s2p: S21", and a
      // NotOnSmith text gets the same file prefix.
      trace.ComparedWith = TraceName(network, names[k]);
      trace.Name = file.Name + ": " + trace.ComparedWith;
      if (!trace.NotOnSmith.empty()) trace.NotOnSmith = file.Name + ": " + trace.NotOnSmith;
      trace.Frequencies = frequencies;
      trace.HzPerUnit = HzPerUnit(network.FrequencyUnit);
      traces.push_back(std::move(trace));
    }
  }
  return traces;
}
