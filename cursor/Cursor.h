// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency cursor: position <-> frequency on graph A's X axis, the
// rescaling of both graphs, and the Tracking readouts at the cursor.
#pragma once

#include <cstdint>
#include <optional>

#include "graph/GraphConf.h"
#include "graph/Render.h"  // CMarks
#include "touchstone/Network.h"

// Track bar position 0..500 to frequency on a's X axis.
//   linear: (Xmax - Xmin) * 0.002 * p + Xmin
//   log:    Xmin * 10^(p / (500 / XDecadeSpan)), whole decades first
//   negative log (Xmin < 0): Xmin * 10^(-p / (500 / XDecadeSpan)), as drawn
// A collapsed axis (Xmax == Xmin, or no decade) gives Xmin everywhere.
double PositionToFrequency(const CGraphConf& a, int32_t p);

// AutoRange on both graphs with their own switches, then a collapsed Y
// range is widened: 0 gives -1 .. 1; a positive value v gives 0.1v .. 10v;
// a negative value v keeps its orientation: 10v .. 0.1v.
void RescaleGraphConfs(CGraphConf& a, CGraphConf& b);

// The five readouts at a cursor frequency.
struct CCursorReadouts {
  enum class Kind {
    kValues,      // the four values below (each may still be "NA")
    kOutOfRange,  // frequency outside the data: all four show "NA"
    kNothing,     // no marked trace exists: the four stay empty
  };
  double Frequency = 0.0;
  Kind State = Kind::kNothing;
  // std::nullopt shows as "NA": the interpolation touched a value that is not
  // finite, or no shown trace has a sample there.
  std::optional<double> Amax, Amin, Bmax, Bmin;
};

// Largest and smallest graph-A and graph-B value of the marked traces at
// frequency f, linearly interpolated in frequency between the neighbouring
// points (first exact hit wins; scan from the first point).
CCursorReadouts ComputeReadouts(const CTouchstone& network, CMarks marks, double f);
