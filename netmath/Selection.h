// SPDX-License-Identifier: GPL-3.0-or-later
// Trace selection: what the port grid marks select, and the value extents of
// the selected traces for both graphs.
#pragma once

#include <cstdint>
#include <limits>
#include <span>

#include "graph/GraphConf.h"
#include "graph/Render.h"  // CMarks
#include "touchstone/Network.h"

struct CSelection {
  // Marked traces that exist and hold at least one sample.
  int32_t ShownTraceCount = 0;
  // Extents over every finite ValueA (graph A) and ValueB (graph B) of the
  // shown traces; not-a-number and infinities are skipped. A graph with no
  // finite value at all gets 0 .. 0.
  double MinA = 0.0, MaxA = 0.0, MinB = 0.0, MaxB = 0.0;
  // Whether graph A and graph B found a finite value (otherwise 0 .. 0).
  bool FoundA = false, FoundB = false;
};

// Running extents of graph A (ValueA) and graph B (ValueB). Starting from
// +inf .. -inf and updating with strict comparisons gives the same result as
// seeding with the first finite value.
struct CValueExtents {
  double MinA = std::numeric_limits<double>::infinity();
  double MaxA = -std::numeric_limits<double>::infinity();
  double MinB = std::numeric_limits<double>::infinity();
  double MaxB = -std::numeric_limits<double>::infinity();
  bool FoundA() const { return MinA <= MaxA; }
  bool FoundB() const { return MinB <= MaxB; }
};

// Widens the extents by every finite value of `samples`; not-a-number and
// infinities change nothing.
void AddToExtents(std::span<const CDataset> samples, CValueExtents& extents);

// Reads the marks in grid order (columns outer, rows inner); marks of traces
// that do not exist and traces with no samples contribute nothing.
CSelection ComputeSelection(const CTouchstone& network, CMarks marks);

// The extents of the shown traces become the data extents of graph A
// (ValueA) and graph B (ValueB), from which their axes are scaled.
inline void StoreExtents(const CSelection& selection, CGraphConf& a, CGraphConf& b) {
  a.DataYmin = selection.MinA;
  a.DataYmax = selection.MaxA;
  b.DataYmin = selection.MinB;
  b.DataYmax = selection.MaxB;
}
