// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PlotLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/Derived.h"
#include "touchstone/VectorState.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Plot coordinates of one complex value for the Smith chart (its Γ) or the
// polar plot (the value itself).
std::optional<CComplex> ComplexPoint(PlotKind kind, const CAnalysisTrace& trace, CComplex value) {
  if (!Finite(value)) return std::nullopt;
  if (kind == PlotKind::kSmith) return trace.Gamma(value);
  return value;
}

// True when a trace's name pairs a port with itself: "S11", "Z22", "S10_10".
bool DiagonalName(const std::string& name) {
  const std::string ports = name.empty() ? name : name.substr(1);
  const std::size_t split = ports.find('_');
  if (split != std::string::npos) return ports.substr(0, split) == ports.substr(split + 1);
  return ports.size() == 2 && ports[0] == ports[1];
}

// The response over time (ns) or distance (m); a refused trace is not shown
// and says why.
CPlotSeries TimeDomainSeries(const CPlotRequest& request, const CAnalysisTrace& trace) {
  CPlotSeries series;
  std::vector<double> hertz(trace.FrequencySpan().begin(), trace.FrequencySpan().end());
  for (double& f : hertz) f *= trace.HzPerUnit;
  CTraceRole role;
  role.Name = trace.Name;
  role.Reflection = trace.IsReflection() || DiagonalName(trace.Name);
  role.SParameters = trace.Role != TraceRole::kImpedance && trace.Name.rfind('S', 0) == 0;
  role.Reference = trace.Reference;
  CTimeDomainResult result = TransformSamples(hertz, std::vector<CComplex>(trace.ValueSpan().begin(),
                                                                           trace.ValueSpan().end()),
                                              role, request.TimeDomain);
  if (result.Refused()) {
    series.Refusal = result.Refusal;
    return series;
  }
  series.Shown = true;
  series.Y = std::move(result.Curve.Values);
  series.X.resize(series.Y.size());
  for (std::size_t n = 0; n < series.X.size(); ++n) {
    const double seconds = static_cast<double>(n) * result.Curve.TimeStep;
    series.X[n] = request.Distance ? TimeToDistance(seconds, request.VelocityFactor, role.Reflection)
                                   : seconds * 1e9;
  }
  return series;
}

}  // namespace

void SeriesOfAll(const CPlotRequest& request, std::span<const CAnalysisTrace> traces,
                 std::vector<CPlotSeries>& out) {
  out.resize(traces.size());
  for (std::size_t t = 0; t < traces.size(); ++t) SeriesOf(request, traces[t], out[t]);
}

CPlotSeries SeriesOf(const CPlotRequest& request, const CAnalysisTrace& trace) {
  CPlotSeries series;
  SeriesOf(request, trace, series);
  return series;
}

void SeriesOf(const CPlotRequest& request, const CAnalysisTrace& trace, CPlotSeries& series) {
  ClearUpperVectorState();  // the picture's text was drawn just before
  series.Shown = false;
  if (request.Kind == PlotKind::kTimeDomain) {
    series = TimeDomainSeries(request, trace);
    return;
  }
  if (request.Kind == PlotKind::kRectangular) {
    const CQuantity& quantity = QuantityOf(request.Quantity);
    series.X.clear();
    series.Y.clear();
    if (quantity.ReflectionOnly && !trace.IsReflection()) return;
    series.Shown = true;
    series.X.assign(trace.FrequencySpan().begin(), trace.FrequencySpan().end());
    series.Y = ComputeQuantity(quantity, trace);
    return;
  }
  if (request.Kind == PlotKind::kSmith && !trace.IsReflection()) {
    series.X.clear();
    series.Y.clear();
    return;
  }
  series.Shown = true;
  const std::span<const CComplex> values = trace.ValueSpan();
  // Sized without clearing first: a redraw of the same trace writes over
  // the old values instead of zeroing them.
  series.X.resize(values.size());
  series.Y.resize(values.size());
  // The value itself (polar, or Γ of an S reflection): no conversion.
  if (request.Kind == PlotKind::kPolar || trace.Role == TraceRole::kReflection) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const bool finite = Finite(values[i]);
      series.X[i] = finite ? values[i].real() : kNaN;
      series.Y[i] = finite ? values[i].imag() : kNaN;
    }
    return;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::optional<CComplex> point = ComplexPoint(request.Kind, trace, values[i]);
    series.X[i] = point ? point->real() : kNaN;
    series.Y[i] = point ? point->imag() : kNaN;
  }
}

CPlotLayout LayoutPlot(PlotKind kind, std::span<const CPlotSeries> series, double width, double height,
                       const CMargins& margins) {
  CPlotLayout layout;
  layout.Kind = kind;
  const double innerWidth = std::max(1.0, width - margins.Left - margins.Right);
  const double innerHeight = std::max(1.0, height - margins.Top - margins.Bottom);
  if (!IsRectangular(kind)) {
    layout.Circle = FitSmithFrame(margins.Left, margins.Top, innerWidth, innerHeight, 0.0);
    if (kind == PlotKind::kPolar) {
      double largest = 0.0;
      for (const CPlotSeries& s : series)
        for (std::size_t i = 0; i < s.X.size(); ++i) {
          const double magnitude = std::hypot(s.X[i], s.Y[i]);
          if (std::isfinite(magnitude)) largest = std::max(largest, magnitude);
        }
      layout.Outer = PolarRadius(largest);
    }
    const double scale = layout.Circle.Radius / layout.Outer;
    layout.Map = {layout.Circle.CentreX, layout.Circle.CentreY, scale, scale};
    return layout;
  }
  double xLow = std::numeric_limits<double>::infinity(), xHigh = -xLow, yLow = xLow, yHigh = -xLow;
  for (const CPlotSeries& s : series)
    for (std::size_t i = 0; i < s.X.size(); ++i) {
      if (!std::isfinite(s.X[i])) continue;
      xLow = std::min(xLow, s.X[i]);
      xHigh = std::max(xHigh, s.X[i]);
      if (!std::isfinite(s.Y[i])) continue;
      yLow = std::min(yLow, s.Y[i]);
      yHigh = std::max(yHigh, s.Y[i]);
    }
  if (!(xLow <= xHigh)) { xLow = 0.0; xHigh = 1.0; }
  if (!(yLow <= yHigh)) { yLow = 0.0; yHigh = 1.0; }
  layout.Left = margins.Left;
  layout.Top = margins.Top;
  layout.Width = innerWidth;
  layout.Height = innerHeight;
  layout.XTicks = NiceTicks(xLow, xHigh, std::max(2, static_cast<int>(innerWidth / 90)));
  // The frequency axis spans the sweep exactly; its ticks stay inside it.
  if (xHigh > xLow) {
    layout.XTicks.Values.erase(std::remove_if(layout.XTicks.Values.begin(), layout.XTicks.Values.end(),
                                              [&](double v) { return v < xLow - 1e-9 * (xHigh - xLow) ||
                                                                     v > xHigh + 1e-9 * (xHigh - xLow); }),
                               layout.XTicks.Values.end());
    layout.XTicks.Low = xLow;
    layout.XTicks.High = xHigh;
  }
  layout.YTicks = NiceTicks(yLow, yHigh, std::max(2, static_cast<int>(innerHeight / 50)));
  const double scaleX = innerWidth / (layout.XTicks.High - layout.XTicks.Low);
  const double scaleY = innerHeight / (layout.YTicks.High - layout.YTicks.Low);
  layout.Map = {margins.Left - layout.XTicks.Low * scaleX, margins.Top + innerHeight + layout.YTicks.Low * scaleY,
                scaleX, scaleY};
  return layout;
}

CPolylines PixelLines(const CPlotSeries& series, const CAffineMap& map, PlotKind kind) {
  CPolylines lines;
  PixelLines(series, map, kind, lines);
  return lines;
}

namespace {

// The decimator's rule by pixel (PixelRule::kCell) as a loop without
// branches on the data. A point left out lies in the pixel of the last one
// kept, so a point is kept exactly when its pixel differs from the previous
// sample's; every point is written, and the end moves past it only then.
// Points go through a small buffer, so that only the kept ones reach the
// lines' memory. The same points as CPixelDecimator, several times faster.
void CurveLines(const CPlotSeries& series, const CAffineMap& map, CPolylines& lines) {
  constexpr std::size_t kChunk = 2048;
  CPointF buffer[kChunk + 1];
  const CAffineMap m = map;  // in registers, not read again after every store
  const std::size_t n = series.X.size();
  const double* xs = series.X.data();
  const double* ys = series.Y.data();
  bool open = false;
  std::size_t pending = 0;  // 1 when buffer[k] holds the last point, left out
#if defined(__SSE2__)
  const __m128d scale = _mm_set_pd(-m.ScaleY, m.ScaleX), offset = _mm_set_pd(m.OffsetY, m.OffsetX);
  const __m128d low = _mm_set1_pd(-kPixelIndexFar), high = _mm_set1_pd(kPixelIndexFar);
  const __m128d far = _mm_set1_pd(kPixelIndexFar);
  long long lastCell = 0;
#else
  long long cellX = 0, cellY = 0;
#endif
  std::size_t k = 0;  // kept points in the buffer
  for (std::size_t start = 0; start < n; start += kChunk) {
    const std::size_t end = std::min(n, start + kChunk);
    for (std::size_t i = start; i < end; ++i) {
      const double x = xs[i], y = ys[i];
      // Zero for finite x and y; NaN when either is NaN or infinite.
      if (!((x - x) + (y - y) == 0.0)) [[unlikely]] {
        if (open) {
          lines.Points.insert(lines.Points.end(), buffer, buffer + k + pending);
          lines.RunEnds.push_back(lines.Points.size());
          k = 0;
          open = false;
        }
        continue;
      }
#if defined(__SSE2__)
      // Both coordinates at once: mapped, clamped and cut to whole pixels
      // in one instruction each; the same numbers as m(x, y) and PixelIndex.
      const __m128d mapped = _mm_add_pd(_mm_mul_pd(_mm_set_pd(y, x), scale), offset);
      _mm_storeu_pd(&buffer[k].X, mapped);
      const __m128d clamped = _mm_add_pd(_mm_min_pd(_mm_max_pd(mapped, low), high), far);
      const long long cell = _mm_cvtsi128_si64(_mm_cvttpd_epi32(clamped));
      const std::size_t keep = !open | (cell != lastCell);
      lastCell = cell;
#else
      const CPointF point = m(x, y);
      const long long px = PixelIndex(point.X), py = PixelIndex(point.Y);
      const std::size_t keep = !open | (px != cellX) | (py != cellY);
      cellX = px;
      cellY = py;
      buffer[k] = point;
#endif
      open = true;
      k += keep;
      pending = keep ^ 1;
    }
    // The kept points move on; a point left out stays first in the buffer.
    lines.Points.insert(lines.Points.end(), buffer, buffer + k);
    buffer[0] = buffer[k];
    k = 0;
  }
  if (open) {
    if (pending != 0) lines.Points.push_back(buffer[0]);
    lines.RunEnds.push_back(lines.Points.size());
  }
}

}  // namespace

void PixelLines(const CPlotSeries& series, const CAffineMap& map, PlotKind kind, CPolylines& lines) {
  ClearUpperVectorState();
  lines.Points.clear();
  lines.RunEnds.clear();
  if (kind != PlotKind::kRectangular) {
    CurveLines(series, map, lines);
    return;
  }
  CPixelDecimator decimator(lines);
  for (std::size_t i = 0; i < series.X.size(); ++i) {
    if (!std::isfinite(series.X[i]) || !std::isfinite(series.Y[i])) {
      decimator.Break();
      continue;
    }
    decimator.Add(map(series.X[i], series.Y[i]));
  }
  decimator.Break();
}

void PixelLinesOfAll(std::span<const CPlotSeries> series, const CAffineMap& map, PlotKind kind,
                     std::vector<CPolylines>& out) {
  out.resize(series.size());
  for (std::size_t t = 0; t < series.size(); ++t) PixelLines(series[t], map, kind, out[t]);
}

std::optional<CPointF> SeriesPointAt(const CPlotRequest& request, const CAnalysisTrace& trace,
                                     const CPlotSeries& series, double f) {
  // Markers stand at frequencies, which the time axis does not have.
  if (!series.Shown || request.Kind == PlotKind::kTimeDomain) return std::nullopt;
  if (request.Kind == PlotKind::kRectangular) {
    const std::optional<double> y = InterpolateAt(trace.FrequencySpan(), std::span<const double>(series.Y), f);
    if (!y) return std::nullopt;
    return CPointF{f, *y};
  }
  const std::optional<CComplex> value = InterpolateAt(trace.FrequencySpan(), trace.ValueSpan(), f);
  if (!value) return std::nullopt;
  const std::optional<CComplex> point = ComplexPoint(request.Kind, trace, *value);
  if (!point) return std::nullopt;
  return CPointF{point->real(), point->imag()};
}

std::optional<CSampleHit> NearestSampleTo(std::span<const CPlotSeries> series, const CAffineMap& map,
                                          CPointF pixel, double reach) {
  std::optional<CSampleHit> best;
  double bestDistance = reach * reach;
  for (std::size_t t = 0; t < series.size(); ++t)
    for (std::size_t i = 0; i < series[t].X.size(); ++i) {
      if (!std::isfinite(series[t].X[i]) || !std::isfinite(series[t].Y[i])) continue;
      const CPointF point = map(series[t].X[i], series[t].Y[i]);
      const double distance = (point.X - pixel.X) * (point.X - pixel.X) + (point.Y - pixel.Y) * (point.Y - pixel.Y);
      if (distance <= bestDistance) {
        bestDistance = distance;
        best = CSampleHit{t, i};
      }
    }
  return best;
}
