#include "cursor/Search.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "cursor/Cursor.h"
#include "graph/AxisMapping.h"  // SaturateToInt, kFarPlot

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

// The hit test of one segment from point k-1 to point k, with the values
// already known to bracket the target. Returns the hit frequency, or NaN when
// the segment has a non-finite end or does not hit.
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

}  // namespace

CLevelSearch SearchLevel(const CTouchstone& network, CMarks marks, const CGraphConf& a,
                         int32_t graph, double target, int32_t position) {
  const int32_t start = position == 500 ? 0 : position;
  const double startFrequency = PositionToFrequency(a, start);
  const std::vector<CFrequency>& frequencies = network.Frequencies;
  const std::size_t points = frequencies.size();

  // The first point not below the cursor frequency closes the first interval.
  std::size_t first = 0;
  while (first < points && frequencies[first].Frequency < startFrequency) ++first;
  if (first == 0) first = 1;

  // Trace by trace in grid order, each scanned only up to the best interval
  // found so far: a later trace must hit in an earlier interval to win, which
  // is the interval-first, grid-order-second rule of the search. Each trace
  // is one contiguous run of samples, so a search that finds nothing reads
  // every shown sample once, in memory order.
  const bool graphA = graph == 0;
  CLevelSearch result;
  std::size_t best = points;  // intervals k < best may still win
  const std::size_t traces = std::min(marks.size(), network.Traces.size());
  for (std::size_t t = 0; t < traces; ++t) {
    if (marks[t] == 0) continue;
    const CTrace& trace = network.Traces[t];
    const std::size_t end = std::min(best, trace.size());
    if (first >= end) continue;
    const CDataset* samples = trace.data();
    double y0 = GraphValue(samples[first - 1], graphA);
    bool above0 = y0 >= target, below0 = y0 <= target;
    for (std::size_t k = first; k < end; ++k) {
      const double y1 = GraphValue(samples[k], graphA);
      const bool above1 = y1 >= target, below1 = y1 <= target;
      // Bracketing (a NaN brackets nothing): the rare candidates get the full test.
      if ((above0 || above1) && (below0 || below1)) {
        const double x = HitFrequency(y0, frequencies[k - 1].Frequency, y1,
                                      frequencies[k].Frequency, target);
        const int32_t p = FrequencyToPosition(a, x);
        if (p > start) {
          best = k;
          result = {true, p};
          break;
        }
      }
      y0 = y1;
      above0 = above1;
      below0 = below1;
    }
  }
  return result;
}
