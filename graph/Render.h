// The full redraw of both graphs: grid, axis labels and the shown traces.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graph/Canvas.h"
#include "graph/GraphConf.h"
#include "graph/NumberFormat.h"
#include "touchstone/Network.h"

// Where a drawing put one axis label. Labels it did not place keep Placed
// false: the window leaves them out of view (where ClearGraphs put them).
struct CAxisLabel {
  bool Placed = false;
  std::string Text;
  int32_t Position = 0;  // X labels: left edge; Y labels: top edge (window client pixels)
};

struct CGraphLabels {
  CAxisLabel X[11];  // LabelX0 .. LabelX10
  CAxisLabel Y[12];  // LabelY0 .. LabelY5 graph A, LabelY6 .. LabelY11 graph B
};

// Port grid marks: marks[t] != 0 when trace t is shown, t = (c-1)*N + (r-1)
// for the body cell in column c, row r. Index order is the grid order
// (columns outer, rows inner). Marks past the end of Traces, and traces too
// short for the frequency list, are skipped wherever marks are read.
using CMarks = std::span<const uint8_t>;

// DrawGraphs without the window: SetGraphMapping, ClearGraphs, grid, labels
// and traces, drawn onto imageA and imageB. Traces are drawn with one
// vertical run per pixel column (first, lowest, highest, last point), which
// gives exactly the pixels of drawing every segment.
CGraphLabels DrawGraphs(const CTouchstone& network, CMarks marks, const CGraphConf& a,
                        const CGraphConf& b, const CNumberLocale& locale, CCanvas& imageA,
                        CCanvas& imageB);

// The same drawing with one LineTo per segment: the reference the fast path
// is tested and benchmarked against.
CGraphLabels DrawGraphsPlain(const CTouchstone& network, CMarks marks, const CGraphConf& a,
                             const CGraphConf& b, const CNumberLocale& locale, CCanvas& imageA,
                             CCanvas& imageB);
