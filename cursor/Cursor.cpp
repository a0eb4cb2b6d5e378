// SPDX-License-Identifier: GPL-3.0-or-later
#include "cursor/Cursor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Track bar positions across the graph: the images are 501 pixels wide.
constexpr double kPositionSteps = 500.0;

}  // namespace

double PositionToFrequency(const CGraphConf& a, int32_t p) {
  if (a.Xmax == a.Xmin) return a.Xmin;  // collapsed axis: every column is Xmin
  if (!a.XLog) return (a.Xmax - a.Xmin) * 0.002 * p + a.Xmin;  // 0.002 = 1 / 500

  // Whole decades first, then the fraction of the next one, so that decade
  // boundaries land on powers of ten. Axis 1 .. 1000 (span 3, 166.67
  // positions a decade), p = 250: whole = 1, rest = 83.33, f = 10 * 10^0.5.
  const double span = a.XDecadeSpan();
  if (!std::isfinite(span) || span == 0.0) return a.Xmin;  // no decade to step through
  const double pixelsPerDecade = kPositionSteps / span;
  const double whole = std::trunc(p / pixelsPerDecade);
  const double rest = p - whole * pixelsPerDecade;
  // A negative axis is drawn with Xmin (largest magnitude) at the left, so
  // the magnitude shrinks to the right: -1000 .. -1, p = 500 gives -1.
  const double direction = a.Xmin > 0 ? 1.0 : -1.0;
  return std::pow(10.0, direction * whole) *
         (a.Xmin * std::pow(10.0, direction * rest / pixelsPerDecade));
}

namespace {

// A collapsed Y range (a constant trace) gets room around its value:
// 0 -> -1 .. 1, 0.5 -> 0.05 .. 5, -2 -> -20 .. -0.2 (top stays above bottom).
void WidenCollapsedY(CGraphConf& g) {
  if (g.Ymax != g.Ymin) return;
  const double v = g.Ymax;
  if (v == 0.0) {
    g.Ymax = 1.0;
    g.Ymin = -1.0;
  } else if (v > 0.0) {
    g.Ymax = 10.0 * v;
    g.Ymin = 0.1 * v;
  } else {
    g.Ymax = 0.1 * v;
    g.Ymin = 10.0 * v;
  }
}

}  // namespace

void RescaleGraphConfs(CGraphConf& a, CGraphConf& b) {
  a.AutoRange(a.XLog, a.YLog);
  b.AutoRange(b.XLog, b.YLog);
  WidenCollapsedY(a);
  WidenCollapsedY(b);
}

namespace {

// Where the cursor frequency falls among the frequency points.
struct CLocation {
  bool Found = false;
  bool Exact = false;  // F[K] == f; otherwise F[K-1] < f < F[K]
  std::size_t K = 0;
};

// One scan from the first point: the first equal point is an exact hit, the
// first greater point closes the interval. Frequencies 1, 2, 2, 3 and f = 2
// give an exact hit at k = 1; f = 2.5 gives the interval 2 .. 3 (k = 3).
CLocation Locate(const CFrequencyList& frequencies, double f) {
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    const double fk = frequencies[k].Frequency;
    if (fk == f) return {true, true, k};
    if (fk > f) return {k > 0, false, k};
  }
  return {};  // only a not-a-number cursor frequency gets here
}

// Largest and smallest value of one graph over the visited traces. The first
// value seeds both; a later one replaces the maximum if greater, else the
// minimum if smaller. Values 1, 5, 3 give max 5, min 1.
struct CReadoutRange {
  bool Found = false;
  bool NotFinite = false;  // some visited trace gave no usable value: "NA"
  double Max = 0.0;
  double Min = 0.0;

  void Add(double v) {
    if (!std::isfinite(v)) {
      NotFinite = true;
    } else if (!Found) {
      Found = true;
      Max = Min = v;
    } else if (v > Max) {
      Max = v;
    } else if (v < Min) {
      Min = v;
    }
  }
  std::optional<double> MaxOrNa() const {
    return Found && !NotFinite ? std::optional<double>(Max) : std::nullopt;
  }
  std::optional<double> MinOrNa() const {
    return Found && !NotFinite ? std::optional<double>(Min) : std::nullopt;
  }
};

// Linear interpolation in frequency between points k-1 and k, in this exact
// order of operations so that readouts are reproducible to the last bit.
// A non-finite neighbour makes the result not-a-number.
double Interpolate(double v0, double v1, double f0, double f1, double f) {
  if (!std::isfinite(v0) || !std::isfinite(v1)) return std::nan("");
  const double slope = (v1 - v0) / (f1 - f0);
  const double intercept = v1 - slope * f1;
  return slope * f + intercept;
}

// Marks past the end of Traces (left over from a failed load) are never read.
std::size_t ReadableMarks(const CTouchstone& network, CMarks marks) {
  return std::min(marks.size(), network.Traces.size());
}

bool AnyMarkedTraceExists(const CTouchstone& network, CMarks marks) {
  const std::size_t n = ReadableMarks(network, marks);
  for (std::size_t t = 0; t < n; ++t) {
    if (marks[t] != 0) return true;
  }
  return false;
}

}  // namespace

CCursorReadouts ComputeReadouts(const CTouchstone& network, CMarks marks, double f) {
  CCursorReadouts readouts;
  readouts.Frequency = f;
  if (!AnyMarkedTraceExists(network, marks)) return readouts;  // kNothing

  readouts.State = CCursorReadouts::Kind::kOutOfRange;
  const CFrequencyList& frequencies = network.Frequencies;
  // Both ends are inclusive: a cursor exactly on the first or last point reads values.
  if (frequencies.empty() || f < frequencies.front().Frequency ||
      f > frequencies.back().Frequency) {
    return readouts;
  }
  const CLocation at = Locate(frequencies, f);
  if (!at.Found) return readouts;
  readouts.State = CCursorReadouts::Kind::kValues;

  CReadoutRange rangeA, rangeB;
  const std::size_t k = at.K;
  const std::size_t n = ReadableMarks(network, marks);
  for (std::size_t t = 0; t < n; ++t) {
    if (marks[t] == 0) continue;
    const CTrace& trace = network.Traces[t];
    if (trace.size() <= k) continue;  // too short to have a sample at k
    if (at.Exact) {
      rangeA.Add(trace[k].ValueA);
      rangeB.Add(trace[k].ValueB);
    } else {
      const double f0 = frequencies[k - 1].Frequency;
      const double f1 = frequencies[k].Frequency;
      rangeA.Add(Interpolate(trace[k - 1].ValueA, trace[k].ValueA, f0, f1, f));
      rangeB.Add(Interpolate(trace[k - 1].ValueB, trace[k].ValueB, f0, f1, f));
    }
  }
  readouts.Amax = rangeA.MaxOrNa();
  readouts.Amin = rangeA.MinOrNa();
  readouts.Bmax = rangeB.MaxOrNa();
  readouts.Bmin = rangeB.MinOrNa();
  return readouts;
}
