// SPDX-License-Identifier: GPL-3.0-or-later
// Where the samples of every plot kind land in a picture: each trace becomes
// a series of plot coordinates (Γ for the Smith chart, the complex value for
// the polar plot, frequency and quantity for the rectangular plot), and one
// affine map takes plot coordinates to pixels. Drawing, hit testing and
// markers all go through these, so the window only paints.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "analysis/AnalysisTrace.h"
#include "analysis/PlotGeometry.h"
#include "analysis/PlotKinds.h"
#include "analysis/Quantities.h"
#include "timedomain/TimeDomain.h"

// One trace in plot coordinates; NaN where a sample has no value. A trace
// that a plot kind does not show (a transmission on the Smith chart) has
// Shown false and no points.
struct CPlotSeries {
  bool Shown = false;
  std::vector<double> X, Y;
  std::string Refusal;  // time domain: why the trace has no response ("" when it has)
};

struct CPlotRequest {
  PlotKind Kind = PlotKind::kSmith;
  QuantityId Quantity = QuantityId::kDb;
  // The time-domain plot: response, window and mode, and its horizontal
  // axis: time in ns, or the distance in m at the velocity factor (half the
  // way for a reflection, which goes there and back).
  CTimeDomainSettings TimeDomain{};
  bool Distance = false;
  double VelocityFactor = 1.0;
};

// True for the kinds drawn in a rectangle (over frequency, or over time).
inline bool IsRectangular(PlotKind kind) { return kind == PlotKind::kRectangular || kind == PlotKind::kTimeDomain; }

CPlotSeries SeriesOf(const CPlotRequest& request, const CAnalysisTrace& trace);
// The same into `out`, reusing its memory (a redraw allocates nothing new).
void SeriesOf(const CPlotRequest& request, const CAnalysisTrace& trace, CPlotSeries& out);

// The series of every trace into `out` (one per trace), reusing its memory.
// (On worker threads they were no faster: the series memory then came from
// the threads' own allocator arenas, and reading the traces again took six
// times as long.)
void SeriesOfAll(const CPlotRequest& request, std::span<const CAnalysisTrace> traces,
                 std::vector<CPlotSeries>& out);

// Pixel = (OffsetX + ScaleX x, OffsetY - ScaleY y).
struct CAffineMap {
  double OffsetX = 0.0, OffsetY = 0.0, ScaleX = 1.0, ScaleY = 1.0;
  CPointF operator()(double x, double y) const { return {OffsetX + ScaleX * x, OffsetY - ScaleY * y}; }
  CPointF Inverse(CPointF pixel) const {
    return {(pixel.X - OffsetX) / ScaleX, (OffsetY - pixel.Y) / ScaleY};
  }
};

// The frame of a plot in a picture: for the Smith chart and the polar plot a
// circle (Outer is the value at the rim: 1 for Smith), for the rectangular
// plot a rectangle with round ticks on both axes.
struct CPlotLayout {
  PlotKind Kind = PlotKind::kSmith;
  CAffineMap Map;
  CSmithFrame Circle;   // Smith, polar: centre and radius in pixels
  double Outer = 1.0;   // polar: the magnitude at the rim
  double Left = 0.0, Top = 0.0, Width = 0.0, Height = 0.0;  // rectangular: the plot area
  CTicks XTicks, YTicks;
};

// Lays the plot out in a width x height picture. `margins` (left, top, right,
// bottom) leave room for the labels.
struct CMargins {
  double Left = 0.0, Top = 0.0, Right = 0.0, Bottom = 0.0;
};
CPlotLayout LayoutPlot(PlotKind kind, std::span<const CPlotSeries> series, double width, double height,
                       const CMargins& margins);

// A series mapped to pixels and reduced: a few points per pixel column for a
// rectangular plot, one point per pixel entered for the Smith chart, the
// polar plot and the time-domain plot (see CPixelDecimator).
CPolylines PixelLines(const CPlotSeries& series, const CAffineMap& map, PlotKind kind);
void PixelLines(const CPlotSeries& series, const CAffineMap& map, PlotKind kind, CPolylines& out);
// The pixel lines of every series into `out`, reusing its memory.
void PixelLinesOfAll(std::span<const CPlotSeries> series, const CAffineMap& map, PlotKind kind,
                     std::vector<CPolylines>& out);

// The plot coordinates of a trace at frequency f (marker positions): the
// interpolated value brought into the plot kind's coordinates.
std::optional<CPointF> SeriesPointAt(const CPlotRequest& request, const CAnalysisTrace& trace,
                                     const CPlotSeries& series, double f);

// The sample nearest to a pixel over every shown series, within `reach`
// pixels: its trace and index.
struct CSampleHit {
  std::size_t Trace = 0, Index = 0;
};
std::optional<CSampleHit> NearestSampleTo(std::span<const CPlotSeries> series, const CAffineMap& map,
                                          CPointF pixel, double reach);
