// SPDX-License-Identifier: GPL-3.0-or-later
// One graph's data extents, axis limits, grid divisions and log switches,
// with the axis scaling that turns extents into round limits and values into
// plot coordinates (x and y from 0 to 500, origin bottom-left, y upward).
#pragma once

#include <cstdint>

// Rounding to the leading digit and to whole decades (v != 0; DecadeDown and
// DecadeUp need v > 0). Exact: a value already on its leading digit stays.
//   LeadDown: 0.37 -> 0.3, -35 -> -40, 1234 -> 1000, 0.3 -> 0.3
//   LeadUp:   0.92 -> 1,   -35 -> -30, 1234 -> 2000, 0.07 -> 0.07
//   DecadeDown(0.002) = 0.001, DecadeUp(0.85) = 1
double LeadDown(double v);
double LeadUp(double v);
double DecadeDown(double v);
double DecadeUp(double v);

class CGraphConf {
 public:
  CGraphConf() = default;
  virtual ~CGraphConf() = default;

  double DataXmax = 0.0;
  double DataXmin = 0.0;
  double DataYmax = 0.0;
  double DataYmin = 0.0;
  double Xmax = 0.0;
  double Xmin = 0.0;
  double Ymax = 0.0;
  double Ymin = 0.0;
  int32_t XDivisions = 5;
  int32_t XSubdivisions = 5;
  int32_t YDivisions = 5;
  int32_t YSubdivisions = 5;
  bool XLog = false;
  bool YLog = false;
  int32_t PlotWidth = 500;
  int32_t PlotHeight = 240;

  // Axis limits from the Data* fields; the caller passes XLog and YLog.
  void AutoRange(bool xLog, bool yLog);

  bool XSameSign() const;  // both X extents > 0, or both < 0
  bool YSameSign() const;

  int32_t XDecades() const;  // XDecadeSpan truncated
  double XDecadeSpan() const;
  int32_t YDecades() const;
  double YDecadeSpan() const;

  // Plot coordinates, truncated toward zero. Never divide by zero and never
  // convert an out-of-range double to int: results saturate far outside
  // 0..500 (see graph/GraphConf.cpp for the exact limits).
  int32_t XToPlot(double x) const;
  int32_t YToPlot(double y) const;

  // The same coordinates before truncation, for the drawing's clipping.
  double XToPlotExact(double x) const;
  double YToPlotExact(double y) const;
};
