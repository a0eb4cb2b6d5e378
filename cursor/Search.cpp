// SPDX-License-Identifier: GPL-3.0-or-later
#include "cursor/Search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "cursor/Cursor.h"
#include "graph/AxisMapping.h"  // SaturateToInt, kFarPlot
#include "touchstone/VectorState.h"

namespace {

constexpr double kPositionSteps = 500.0;

// Saturating truncation toward zero of a position computed in double.
int32_t ToPosition(double p) { return SaturateToInt(p); }

}  // namespace

int32_t FrequencyToPosition(const CGraphConf& a, double x) {
  // A collapsed axis: PositionToFrequency reads Xmin everywhere and the
  // drawing puts that one value in the middle.
  const auto collapsed = [&] {
    if (x == a.Xmin) return 250;
    if (x < a.Xmin) return ToPosition(-kFarPlot);
    return x > a.Xmin ? ToPosition(kFarPlot) : ToPosition(std::nan(""));
  };
  if (a.Xmax == a.Xmin) return collapsed();
  if (!a.XLog) return ToPosition((x - a.Xmin) * kPositionSteps / (a.Xmax - a.Xmin));

  const double span = a.XDecadeSpan();
  if (!std::isfinite(span) || span == 0.0) return collapsed();
  const double pixelsPerDecade = kPositionSteps / span;
  // On a negative axis the magnitudes shrink to the right: -1000 .. -1 puts
  // -100 at position 166 (log10(-100 / -1000) = -1, negated).
  const double direction = a.Xmin > 0 ? 1.0 : -1.0;
  return ToPosition(direction * std::log10(x / a.Xmin) * pixelsPerDecade);
}

namespace {

// Value of one sample on the searched graph.
inline double GraphValue(const CDataset& sample, bool graphA) {
  return graphA ? sample.ValueA : sample.ValueB;
}

// The hit test of one segment from point k-1 to point k. Returns the hit
// frequency, or NaN when the segment has a non-finite end or does not hit.
double HitFrequency(double y0, double f0, double y1, double f1, double target) {
  if (!std::isfinite(y0) || !std::isfinite(y1) || !std::isfinite(f0) || !std::isfinite(f1))
    return std::nan("");
  double yLow = y0, fLow = f0, yHigh = y1, fHigh = f1;
  if (yLow > yHigh) {
    std::swap(yLow, yHigh);
    std::swap(fLow, fHigh);
  }
  if (yLow == yHigh) return yLow == target ? fLow : std::nan("");
  if (!(yLow <= target && target <= yHigh)) return std::nan("");
  // The frequency interpolated linearly in the value, in this order of
  // operations: -1 at 1 GHz, -5 at 2 GHz, target -3 -> slope -0.25, 1.5 GHz.
  const double slope = (fHigh - fLow) / (yHigh - yLow);
  const double intercept = fHigh - slope * yHigh;
  return slope * target + intercept;
}

// Segments are screened in blocks of this many.
constexpr std::size_t kBlock = 256;

// True when the `count` samples from `samples` on are all above the target
// or all below it: then no segment between them can hit. A NaN is neither,
// so a block holding one is always scanned in full. Branch-free, so that the
// compiler vectorises it.
bool OneSide(const CDataset* samples, std::size_t count, bool graphA, double target) {
  std::size_t above = 0, below = 0;
  if (graphA) {
    for (std::size_t i = 0; i < count; ++i) {
      above += samples[i].ValueA > target;
      below += samples[i].ValueA < target;
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      above += samples[i].ValueB > target;
      below += samples[i].ValueB < target;
    }
  }
  return above == count || below == count;
}

struct CSegmentHit {
  std::size_t K;     // the interval: points K-1 .. K
  int32_t Position;  // right of the start
};

// The first segment k in [k0, k1) of one trace that hits the target at a
// position right of `start`.
std::optional<CSegmentHit> FirstHit(const CTrace& trace, const CFrequencyList& frequencies,
                                    std::size_t k0, std::size_t k1, bool graphA, double target,
                                    const CGraphConf& a, int32_t start) {
  double y0 = GraphValue(trace[k0 - 1], graphA);
  for (std::size_t k = k0; k < k1; ++k) {
    const double y1 = GraphValue(trace[k], graphA);
    // Bracketing (a NaN brackets nothing): the candidates get the full test.
    if ((y0 >= target || y1 >= target) && (y0 <= target || y1 <= target)) {
      const double x =
          HitFrequency(y0, frequencies[k - 1].Frequency, y1, frequencies[k].Frequency, target);
      const int32_t p = FrequencyToPosition(a, x);
      if (p > start) return CSegmentHit{k, p};
    }
    y0 = y1;
  }
  return std::nullopt;
}

}  // namespace

CLevelSearch SearchLevel(const CTouchstone& network, CMarks marks, const CGraphConf& a,
                         int32_t graph, double target, int32_t position) {
  ClearUpperVectorState();
  const int32_t start = position == 500 ? 0 : position;
  const double startFrequency = PositionToFrequency(a, start);
  const CFrequencyList& frequencies = network.Frequencies;
  const std::size_t points = frequencies.size();

  // The first point not below the cursor frequency closes the first interval.
  std::size_t first = 0;
  while (first < points && frequencies[first].Frequency < startFrequency) ++first;
  if (first == 0) first = 1;

  // Trace by trace in grid order, each scanned only up to the best interval
  // found so far: a later trace must hit in an earlier interval to win, which
  // is the interval-first, grid-order-second rule of the search. Each trace
  // is one contiguous run of samples, so a search that finds nothing reads
  // every shown sample about once, in memory order.
  const bool graphA = graph == 0;
  CLevelSearch result;
  std::size_t best = points;  // intervals k < best may still win
  const std::size_t traces = std::min(marks.size(), network.Traces.size());
  for (std::size_t t = 0; t < traces; ++t) {
    if (marks[t] == 0) continue;
    const CTrace& trace = network.Traces[t];
    const std::size_t end = std::min(best, trace.size());
    for (std::size_t k0 = first; k0 < end; k0 += kBlock) {
      const std::size_t k1 = std::min(end, k0 + kBlock);
      // Samples k0-1 .. k1-1 on one side of the target: nothing to test.
      if (OneSide(trace.data() + (k0 - 1), k1 - k0 + 1, graphA, target)) continue;
      if (const std::optional<CSegmentHit> hit =
              FirstHit(trace, frequencies, k0, k1, graphA, target, a, start)) {
        best = hit->K;
        result = {true, hit->Position};
        break;
      }
    }
  }
  return result;
}
