// SPDX-License-Identifier: GPL-3.0-or-later
// How the compared files appear beside the network in the main graphs:
// their frequencies in the network's unit, their samples in the network's
// display format (converted as they are read, never stored), the traces of
// the marked cells, and the Y extents they add.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "compare/ComparedFiles.h"
#include "graph/GraphConf.h"
#include "graph/Render.h"
#include "netmath/Selection.h"
#include "touchstone/Network.h"

// A frequency in unit `from` expressed in unit `to`: 2400 MHz -> 2.4 GHz,
// 1.5 GHz -> 1500 MHz. Divides by exact powers of ten, so 2400 MHz is
// exactly the double 2.4.
double ScaleFrequency(double frequency, int32_t from, int32_t to);
CFrequencyScale FrequencyScale(int32_t from, int32_t to);

// Every frequency of `file` in unit `to`.
std::vector<double> ScaledFrequencies(const CTouchstone& file, int32_t to);

// The trace of `file` with the port pair of the network's trace `trace`
// (S21 for S21, whatever the port counts); nothing when the file lacks it.
std::optional<std::size_t> MatchingTrace(const CTouchstone& network, std::size_t trace,
                                         const CTouchstone& file);

// A compared file is shown while it holds the network's kind of parameter
// (after S to Z the network holds Z, and S files are not shown beside it).
bool ShownBeside(const CComparedFile& file, const CTouchstone& network);

// Widens the selection's extents by the compared samples of the marked
// traces whose frequency lies within the network's first .. last frequency,
// in the network's display format. The X axis stays the network's.
void IncludeComparedExtents(const CComparedFiles& files, const CTouchstone& network, CMarks marks,
                            CSelection& selection);

// The compared files' traces for the marked cells, file by file in the
// order they were added, each in its own colour: DrawGraphs draws them under
// the network's traces.
class CComparedUnderlay final : public CTraceUnderlay {
 public:
  CComparedUnderlay(const CComparedFiles& files, const CTouchstone& network, CMarks marks)
      : files_(files), network_(network), marks_(marks) {}
  void Draw(const CGraphConf& a, const CGraphConf& b, CCanvas& imageA,
            CCanvas& imageB) const override;

 private:
  const CComparedFiles& files_;
  const CTouchstone& network_;
  CMarks marks_;
};
