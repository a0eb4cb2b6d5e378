// SPDX-License-Identifier: GPL-3.0-or-later
// Level search: where a shown trace next reaches a target value, to the right
// of the cursor, and the frequency -> track bar position mapping it needs.
#pragma once

#include <cstdint>

#include "graph/GraphConf.h"
#include "graph/Render.h"  // CMarks
#include "touchstone/Network.h"

// Track bar position of frequency x on a's X axis, the inverse of
// PositionToFrequency, truncated toward zero and not clamped to 0..500:
//   linear:       trunc((x - Xmin) * 500 / (Xmax - Xmin))
//   log:          trunc(log10(x / Xmin) * 500 / XDecadeSpan)
//   negative log: trunc(-log10(x / Xmin) * 500 / XDecadeSpan), so that
//                 Xmin (-1000) is at 0 and Xmax (-1) at 500, as drawn
// Axis 0 .. 10 GHz: 1.5 GHz -> 75. A collapsed axis (one value) puts that
// value at 250, as the drawing does, and others far off to either side.
// Results saturate at +-2^30; a frequency with no position (NaN, or 0 and
// below on a positive log axis) gives -2^30, left of every column.
int32_t FrequencyToPosition(const CGraphConf& a, double x);

struct CLevelSearch {
  bool Found = false;
  int32_t Position = 500;  // the hit's position (may lie beyond 0..500), or 500
};

// The next crossing of `target` right of track bar position `position`, on
// graph A's values (graph 0) or graph B's (any other graph), over the marked
// traces.
//
// The search starts at the cursor (from the right end, 500, it starts again
// at 0) and takes the intervals between frequency points in order, from the
// one that holds the cursor frequency. The first interval with a qualifying
// hit decides; within it the first trace in grid order wins. A segment hits
// when the target lies between its two values (both ends inclusive; a flat
// segment only at exactly its value, at its left point); the frequency is
// interpolated linearly in the value. A hit qualifies only when its position
// is strictly right of the start, so a second press moves on.
//
// Example: a dB trace from -1 at 1 GHz to -5 at 2 GHz on an axis 0 .. 10 GHz:
// from position 0, target -3 gives x = 1.5 GHz, position 75; from 75 that
// crossing is skipped.
//
// Segments with a non-finite value or frequency at either end are skipped,
// and so are samples a short trace does not have.
CLevelSearch SearchLevel(const CTouchstone& network, CMarks marks, const CGraphConf& a,
                         int32_t graph, double target, int32_t position);
