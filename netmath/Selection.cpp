#include "netmath/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// Running extents of one graph. Starting from +inf .. -inf and updating with
// strict comparisons gives the same result as seeding with the first finite
// value: the first value always replaces both, later equal values never do.
struct CExtent {
  double Min = std::numeric_limits<double>::infinity();
  double Max = -std::numeric_limits<double>::infinity();

  void Add(double v) {
    if (!std::isfinite(v)) return;  // NaN and +-inf would wreck the axis
    if (v < Min) Min = v;
    if (v > Max) Max = v;
  }
  bool Found() const { return Min <= Max; }
};

}  // namespace

CSelection ComputeSelection(const CTouchstone& network, CMarks marks) {
  CSelection selection;
  CExtent a, b;
  // Mark index t is trace t, and index order is grid order, so one pass over
  // the marks visits the shown traces column by column, row by row.
  // Marks past the end of Traces (left over from a failed load) are skipped.
  const std::size_t visited = std::min(marks.size(), network.Traces.size());
  for (std::size_t t = 0; t < visited; ++t) {
    if (marks[t] == 0) continue;
    const CTrace& trace = network.Traces[t];
    if (trace.empty()) continue;  // nothing to seed the extents with
    for (const CDataset& sample : trace) {
      a.Add(sample.ValueA);
      b.Add(sample.ValueB);
    }
    ++selection.ShownTraceCount;
  }
  if (a.Found()) {
    selection.MinA = a.Min;
    selection.MaxA = a.Max;
  }
  if (b.Found()) {
    selection.MinB = b.Min;
    selection.MaxB = b.Max;
  }
  return selection;
}
