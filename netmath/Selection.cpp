// SPDX-License-Identifier: GPL-3.0-or-later
#include "netmath/Selection.h"
#include "touchstone/VectorState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "workers/Workers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Folds one trace into the extents of both graphs. A sample's two values sit
// side by side, so one SSE2 register carries (ValueA, ValueB) and each sample
// costs one min and one max; a value that is not finite is swapped for +inf
// (for the minimum) or -inf (for the maximum) first, so it changes nothing.
// min/max keep the running value on a tie, like the strict comparisons.
void AddSamples(const CDataset* samples, std::size_t count, CExtent& a, CExtent& b) {
  if (count == 0) return;  // an empty trace may have no storage: `samples` is then null
#if defined(__SSE2__)
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  const __m128d largest = _mm_set1_pd(std::numeric_limits<double>::max());
  const __m128d plusInf = _mm_set1_pd(std::numeric_limits<double>::infinity());
  const __m128d minusInf = _mm_set1_pd(-std::numeric_limits<double>::infinity());
  __m128d low = _mm_set_pd(b.Min, a.Min), high = _mm_set_pd(b.Max, a.Max);
  const double* p = &samples->ValueA;
  for (std::size_t i = 0; i < count; ++i) {
    const __m128d v = _mm_loadu_pd(p + 2 * i);
    const __m128d finite = _mm_cmple_pd(_mm_and_pd(v, magnitude), largest);  // NaN: false
    low = _mm_min_pd(_mm_or_pd(_mm_and_pd(finite, v), _mm_andnot_pd(finite, plusInf)), low);
    high = _mm_max_pd(_mm_or_pd(_mm_and_pd(finite, v), _mm_andnot_pd(finite, minusInf)), high);
  }
  alignas(16) double l[2], h[2];
  _mm_store_pd(l, low);
  _mm_store_pd(h, high);
  a.Min = l[0];
  b.Min = l[1];
  a.Max = h[0];
  b.Max = h[1];
#else
  for (std::size_t i = 0; i < count; ++i) {
    a.Add(samples[i].ValueA);
    b.Add(samples[i].ValueB);
  }
#endif
}

// Folds the extents of a later stretch into the running ones with the rule of
// AddSamples: a value replaces the running one only when strictly smaller
// (larger), so on a tie (0 and -0) the earlier stretch's value stays, as it
// does when one thread goes through all stretches in order.
void Merge(const CExtent& later, CExtent& running) {
  if (later.Min < running.Min) running.Min = later.Min;
  if (later.Max > running.Max) running.Max = later.Max;
}

// From this many shown samples on, the stretches of 64 Ki samples are
// folded on the worker threads, then merged in order.
constexpr std::size_t kParallelSamples = std::size_t{1} << 18;
constexpr std::size_t kSamplesPerTask = std::size_t{1} << 16;

}  // namespace

void AddToExtents(std::span<const CDataset> samples, CValueExtents& extents) {
  CExtent a{extents.MinA, extents.MaxA}, b{extents.MinB, extents.MaxB};
  if (!samples.empty()) AddSamples(samples.data(), samples.size(), a, b);
  extents = {a.Min, a.Max, b.Min, b.Max};
}

CSelection ComputeSelection(const CTouchstone& network, CMarks marks) {
  ClearUpperVectorState();
  CSelection selection;
  CExtent a, b;
  // Mark index t is trace t, and index order is grid order, so one pass over
  // the marks visits the shown traces column by column, row by row.
  // Marks past the end of Traces (left over from a failed load) are skipped.
  const std::size_t visited = std::min(marks.size(), network.Traces.size());
  std::size_t samples = 0;
  for (std::size_t t = 0; t < visited; ++t) {
    if (marks[t] == 0) continue;
    const CTrace& trace = network.Traces[t];
    if (trace.empty()) continue;  // nothing to seed the extents with
    samples += trace.size();
    ++selection.ShownTraceCount;
  }
  const unsigned threads = samples >= kParallelSamples ? WorkerThreadCount() : 1;
  if (threads == 1) {
    for (std::size_t t = 0; t < visited; ++t)
      if (marks[t] != 0) AddSamples(network.Traces[t].data(), network.Traces[t].size(), a, b);
  } else {
    struct CTask {
      const CDataset* First;
      std::size_t Count;
      CExtent A, B;
    };
    std::vector<CTask> tasks;
    for (std::size_t t = 0; t < visited; ++t) {
      if (marks[t] == 0) continue;
      const CTrace& trace = network.Traces[t];
      for (std::size_t first = 0; first < trace.size(); first += kSamplesPerTask)
        tasks.push_back({trace.data() + first, std::min(kSamplesPerTask, trace.size() - first), {}, {}});
    }
    ParallelFor(tasks.size(), threads, [&](std::size_t i) {
      ClearUpperVectorState();
      AddSamples(tasks[i].First, tasks[i].Count, tasks[i].A, tasks[i].B);
    });
    for (const CTask& task : tasks) {
      Merge(task.A, a);
      Merge(task.B, b);
    }
  }
  selection.FoundA = a.Found();
  selection.FoundB = b.Found();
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
