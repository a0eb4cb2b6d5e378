// SPDX-License-Identifier: GPL-3.0-or-later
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

// Traces drawn under the network's own (files compared with it): after the
// grid, before the network's first trace. Without one, DrawGraphs draws
// exactly what it draws when nothing is compared.
class CTraceUnderlay {
 public:
  virtual ~CTraceUnderlay() = default;
  virtual void Draw(const CGraphConf& a, const CGraphConf& b, CCanvas& imageA,
                    CCanvas& imageB) const = 0;
};

// A frequency in another file's unit brought into graph A's: f * Multiply /
// Divide with exact powers of ten (2400 MHz / 1000 is exactly 2.4 GHz);
// the default changes nothing.
struct CFrequencyScale {
  double Multiply = 1.0, Divide = 1.0;
  double operator()(double f) const { return f * Multiply / Divide; }
};

// The plot columns of a list of frequencies on graph A's X axis, worked out
// once for every trace drawn over them: runs of consecutive points that fall
// on one column; X is NaN for a run of frequencies that are not finite.
class CPlotColumns {
 public:
  struct CSpan {
    std::size_t Begin, End;
    double X;
  };
  CPlotColumns(const CFrequencyList& frequencies, CFrequencyScale scale,
               const CGraphConf& a);
  const std::vector<CSpan>& Spans() const { return spans_; }

 private:
  std::vector<CSpan> spans_;
};

// One trace drawn as DrawGraphs draws each of the network's, in `color`:
// sample i at the i-th frequency of `columns`, ValueA on imageA and ValueB
// on imageB; a frequency or value that is not finite breaks the line.
void DrawTraceOnGraphs(const CPlotColumns& columns, std::span<const CDataset> trace,
                       const CGraphConf& a, const CGraphConf& b, CColor color, CCanvas& imageA,
                       CCanvas& imageB);

// DrawGraphs without the window: SetGraphMapping, ClearGraphs, grid, labels
// and traces, drawn onto imageA and imageB. Traces are drawn with one
// vertical run per pixel column (first, lowest, highest, last point), which
// gives exactly the pixels of drawing every segment.
CGraphLabels DrawGraphs(const CTouchstone& network, CMarks marks, const CGraphConf& a,
                        const CGraphConf& b, const CNumberLocale& locale, CCanvas& imageA,
                        CCanvas& imageB, const CTraceUnderlay* underlay = nullptr);

// The same drawing with one LineTo per segment: the reference the fast path
// is tested and benchmarked against.
CGraphLabels DrawGraphsPlain(const CTouchstone& network, CMarks marks, const CGraphConf& a,
                             const CGraphConf& b, const CNumberLocale& locale, CCanvas& imageA,
                             CCanvas& imageB);
