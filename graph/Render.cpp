// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/Render.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graph/AxisMapping.h"
#include "touchstone/VectorState.h"
#include "workers/Workers.h"

namespace {

// ---------------------------------------------------------------------------
// Geometry of the window around the images (client pixels).

constexpr double kXLabelOrigin = 271 - 10;  // ImageB's left edge, minus half a label
constexpr double kYLabelOriginA = 280;      // top of a label on graph A's y = 0
constexpr double kYLabelOriginB = 538;      // the same on graph B
constexpr double kYLabelPerUnit = 0.482;    // label top moves up 0.482 pixel per plot unit
constexpr int kXLabelCount = 11;
constexpr int kYLabelsPerGraph = 6;

// Grid divisions are constructor constants (5); anything else is kept sane.
int32_t SaneDivisions(int32_t n) { return std::clamp(n, int32_t{1}, int32_t{500}); }

// Hands out the labels of one axis in order; labels past the last are dropped
// (a log axis of 6 or 12 decades would otherwise label one line too many).
class CLabelWriter {
 public:
  CLabelWriter(CAxisLabel* labels, int count) : labels_(labels), count_(count) {}
  void Add(std::string text, int32_t position) {
    if (next_ >= count_) return;
    labels_[next_++] = CAxisLabel{true, std::move(text), position};
  }

 private:
  CAxisLabel* labels_;
  int count_;
  int next_ = 0;
};

// ---------------------------------------------------------------------------
// Grid lines.

void VerticalLine(CCanvas& canvas, double x) {
  const int32_t column = SaturateToInt(x);
  canvas.MoveTo(column, 0);
  canvas.LineTo(column, 500);
}

void HorizontalLine(CCanvas& canvas, double y) {
  const int32_t row = SaturateToInt(y);
  canvas.MoveTo(0, row);
  canvas.LineTo(500, row);
}

// How an axis's grid is laid out: by decades, by decades of a collapsed
// log axis (one line in the centre), or linearly. It follows the kind of the
// axis mapping, so grid and traces always agree.
enum class CGridKind { kDecades, kNegativeDecades, kCollapsedDecades, kLinear };

CGridKind GridKind(bool log, double min, double max) {
  const CAxisMapping m = CAxisMapping::Make(log, min, max);
  switch (m.GetKind()) {
    case CAxisMapping::Kind::kLog:
      return CGridKind::kDecades;
    case CAxisMapping::Kind::kNegativeLog:
      return CGridKind::kNegativeDecades;
    case CAxisMapping::Kind::kCollapsed:
      return log ? CGridKind::kCollapsedDecades : CGridKind::kLinear;
    case CAxisMapping::Kind::kLinear:
      break;
  }
  return CGridKind::kLinear;
}

// Minor lines of a decade axis: 2 .. 9 times each decade (j = 1 falls on the
// decade line), x = log10(j) * s + i * s, s = 500 / span. Mirrored from the
// top when the values are negative (smallest magnitudes at the top).
template <typename DrawLine>
void MinorDecadeLines(int32_t decades, double span, bool mirrored, DrawLine draw) {
  const double s = 500.0 / span;
  for (int32_t i = 0; i <= decades; ++i)
    for (int j = 1; j <= 9; ++j) {
      const double at = std::log10(static_cast<double>(j)) * s + i * s;
      draw(mirrored ? 500.0 - at : at);
    }
}

// Minor lines of a linear axis: every 500 / (div * sub), skipping the major
// lines; with 5 x 5 every 20 units, skipping multiples of 100.
template <typename DrawLine>
void MinorLinearLines(int32_t divisions, int32_t subdivisions, DrawLine draw) {
  const int32_t d = SaneDivisions(divisions), sub = SaneDivisions(subdivisions);
  for (int32_t k = 0; k < d; ++k)
    for (int32_t i = 1; i < sub; ++i) draw(i * (500 / (d * sub)) + (500 / d) * k);
}

// Decade lines with "1E<e>" labels, or "-1E<e>" on a negative axis where e
// falls going up: -1000 .. -1 reads -1E3, -1E2, -1E1, -1E0 from the bottom.
// Every step-th line is labelled, step = ceil(decades / labelDivisor):
// 12 decades on X (11 labels) label every second line.
template <typename DrawLine, typename PlaceLabel>
void MajorDecadeLines(CGridKind kind, double min, int32_t decades, double span,
                      int32_t labelDivisor, DrawLine draw, PlaceLabel place) {
  const bool negative = min < 0;
  const std::string prefix = negative ? "-1E" : "1E";
  int32_t e = static_cast<int32_t>(std::lround(std::log10(std::fabs(min))));
  const int32_t eStep = negative ? -1 : 1;
  if (kind == CGridKind::kCollapsedDecades) {  // one value: its line in the centre
    draw(250.0);
    place(prefix + std::to_string(e), 250.0);
    return;
  }
  const double s = 500.0 / span;
  const int32_t step = std::max(1, (decades + labelDivisor - 1) / labelDivisor);
  for (int32_t i = 0; i <= decades; ++i) {
    const double at = i * s;
    draw(at);
    if (i % step == 0) place(prefix + std::to_string(e), at);
    e += eStep;
  }
}

// ---------------------------------------------------------------------------
// Steps 2 to 7: grid and labels.

// Vertical lines are drawn on graph A, then on graph B.
auto OnBothImages(CCanvas& imageA, CCanvas& imageB) {
  return [&imageA, &imageB](double x) {
    VerticalLine(imageA, x);
    VerticalLine(imageB, x);
  };
}

void DrawXMinorGrid(const CGraphConf& a, CCanvas& imageA, CCanvas& imageB) {
  const CGridKind kind = GridKind(a.XLog, a.Xmin, a.Xmax);
  const auto both = OnBothImages(imageA, imageB);
  imageA.SetPen(kSilver);
  imageB.SetPen(kSilver);
  if (kind == CGridKind::kDecades || kind == CGridKind::kNegativeDecades)
    MinorDecadeLines(a.XDecades(), a.XDecadeSpan(), kind == CGridKind::kNegativeDecades, both);
  else if (kind == CGridKind::kLinear)
    MinorLinearLines(a.XDivisions, a.XSubdivisions, both);
}

void DrawXMajorGrid(const CGraphConf& a, const CNumberLocale& locale, CCanvas& imageA,
                    CCanvas& imageB, CGraphLabels& labels) {
  const CGridKind kind = GridKind(a.XLog, a.Xmin, a.Xmax);
  const auto both = OnBothImages(imageA, imageB);
  imageA.SetPen(kGray);
  imageB.SetPen(kGray);
  CLabelWriter writer(labels.X, kXLabelCount);
  auto place = [&](std::string text, double x) {
    writer.Add(std::move(text), SaturateToInt(kXLabelOrigin + x));
  };
  if (kind != CGridKind::kLinear) {
    MajorDecadeLines(kind, a.Xmin, a.XDecades(), a.XDecadeSpan(), kXLabelCount, both, place);
    return;
  }
  const int32_t d = SaneDivisions(a.XDivisions);
  const int32_t step = (d + kXLabelCount - 1) / kXLabelCount;
  for (int32_t i = 0; i <= d; ++i) {
    const int32_t x = (500 / d) * i;
    both(x);
    if (i % step == 0)
      place(FormatXAxisLabel(a.Xmin + i * (a.Xmax - a.Xmin) / d, locale), x);
  }
}

void DrawYMinorGrid(const CGraphConf& g, CCanvas& image) {
  const CGridKind kind = GridKind(g.YLog, g.Ymin, g.Ymax);
  auto line = [&](double y) { HorizontalLine(image, y); };
  image.SetPen(kSilver);
  if (kind == CGridKind::kDecades || kind == CGridKind::kNegativeDecades)
    MinorDecadeLines(g.YDecades(), g.YDecadeSpan(), !(g.DataYmin > 0), line);
  else if (kind == CGridKind::kLinear)
    MinorLinearLines(g.YDivisions, g.YSubdivisions, line);
}

void DrawYMajorGrid(const CGraphConf& g, const CNumberLocale& locale, CCanvas& image,
                    double labelOrigin, CAxisLabel* yLabels) {
  const CGridKind kind = GridKind(g.YLog, g.Ymin, g.Ymax);
  auto line = [&](double y) { HorizontalLine(image, y); };
  CLabelWriter writer(yLabels, kYLabelsPerGraph);
  auto place = [&](std::string text, double y) {
    writer.Add(std::move(text), SaturateToInt(labelOrigin - kYLabelPerUnit * y));
  };
  image.SetPen(kGray);
  if (kind != CGridKind::kLinear) {
    MajorDecadeLines(kind, g.Ymin, g.YDecades(), g.YDecadeSpan(), kYLabelsPerGraph, line, place);
    return;
  }
  const int32_t d = SaneDivisions(g.YDivisions);
  for (int32_t i = 0; i <= d; ++i) {
    const int32_t y = (500 / d) * i;
    line(y);
    place(FormatAxisLabel(g.Ymin + i * (g.Ymax - g.Ymin) / d, locale), y);
  }
}

// ---------------------------------------------------------------------------
// Step 8: traces.
//
// Plot points are whole numbers kept as doubles (the truncated mapping, not
// limited to int). A segment is clipped to a box of +-2^30 in double
// precision before it becomes integers, so a value far outside a linear axis
// still draws its visible part along the true line.

constexpr double kClipBox = kFarPlot;

struct CPoint {
  double X, Y;
};

bool Inside(const CPoint& p) {
  return p.X >= -kClipBox && p.X <= kClipBox && p.Y >= -kClipBox && p.Y <= kClipBox;
}

// Liang-Barsky: trims p..q to the box; false when nothing of it is inside.
bool ClipToBox(CPoint& p, CPoint& q) {
  if (Inside(p) && Inside(q)) return true;
  const double dx = q.X - p.X, dy = q.Y - p.Y;
  double t0 = 0.0, t1 = 1.0;
  // Keeps the part where denominator * t <= numerator.
  auto edge = [&](double denominator, double numerator) {
    if (denominator == 0) return numerator >= 0;
    const double t = numerator / denominator;
    if (denominator < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
    return true;
  };
  if (!edge(-dx, p.X + kClipBox) || !edge(dx, kClipBox - p.X) || !edge(-dy, p.Y + kClipBox) ||
      !edge(dy, kClipBox - p.Y))
    return false;
  const CPoint start = p;
  if (t0 > 0) p = CPoint{start.X + t0 * dx, start.Y + t0 * dy};
  if (t1 < 1) q = CPoint{start.X + t1 * dx, start.Y + t1 * dy};
  return true;
}

int32_t BoxToInt(double v) {
  return static_cast<int32_t>(std::clamp(std::nearbyint(v), -kClipBox, kClipBox));
}

void DrawSegment(CCanvas& canvas, CPoint p, CPoint q) {
  if (!ClipToBox(p, q)) return;
  canvas.MoveTo(BoxToInt(p.X), BoxToInt(p.Y));
  canvas.LineTo(BoxToInt(q.X), BoxToInt(q.Y));
}

// The shared X coordinate of every frequency point (from graph A), NaN where
// the frequency is not finite: the line breaks there.
std::vector<double> PlotColumns(const CTouchstone& network, const CGraphConf& a) {
  const CAxisMapping x = CAxisMapping::Make(a.XLog, a.Xmin, a.Xmax);
  std::vector<double> columns;
  columns.reserve(network.Frequencies.size());
  for (const CFrequency& f : network.Frequencies)
    columns.push_back(std::isfinite(f.Frequency) ? x.Whole(f.Frequency) : std::nan(""));
  return columns;
}

// Calls draw(trace) for every marked trace that exists, in grid order.
template <typename DrawTrace>
void ForEachMarkedTrace(const CTouchstone& network, CMarks marks, DrawTrace draw) {
  const std::size_t count = std::min(marks.size(), network.Traces.size());
  for (std::size_t t = 0; t < count; ++t)
    if (marks[t] != 0) draw(network.Traces[t]);
}

// One LineTo per segment: the reference drawing. A point that is not finite
// (frequency or value) breaks the line; the next finite point starts anew
// and is drawn even when alone.
void DrawTracePlain(const std::vector<double>& columns, const CTrace& trace,
                    const CAxisMapping& mapA, const CAxisMapping& mapB, CCanvas& imageA,
                    CCanvas& imageB) {
  const std::size_t count = std::min(trace.size(), columns.size());
  CPoint previousA{}, previousB{};
  bool haveA = false, haveB = false;
  auto step = [](CCanvas& canvas, double x, double v, const CAxisMapping& map,
                 CPoint& previous, bool& have) {
    if (std::isnan(x) || !std::isfinite(v)) {
      have = false;
      return;
    }
    const CPoint p{x, map.Whole(v)};
    DrawSegment(canvas, have ? previous : p, p);
    previous = p;
    have = true;
  };
  for (std::size_t i = 0; i < count; ++i) {
    step(imageA, columns[i], trace[i].ValueA, mapA, previousA, haveA);
    step(imageB, columns[i], trace[i].ValueB, mapB, previousB, haveB);
  }
}

// The fast drawing of a trace on one image, fed point by point. The segments
// between consecutive points of one plot column are vertical and connected,
// so together they cover exactly the rows from the lowest to the highest
// point. A column keeps its first, lowest, highest and last point; the path
// first -> lowest -> highest -> last (extremes in the order they occurred)
// has the pixels of drawing every segment, and since first and last lie
// between the extremes its first and last legs add none: one vertical line
// between the extremes is drawn. The segment from one column's last point to
// the next column's first point is drawn as the plain drawing draws it.
class CColumnPen {
 public:
  explicit CColumnPen(CCanvas& canvas) : canvas_(canvas) {}
  ~CColumnPen() { Break(); }

  void Add(double x, double y) {
    if (open_ && x == x_) {
      if (y < lowest_) {
        lowest_ = y;
        lowestFirst_ = false;
      } else if (y > highest_) {
        highest_ = y;
        lowestFirst_ = true;
      }
      last_ = y;
      return;
    }
    const CPoint p{x, y};
    if (open_) {
      DrawColumn();
      DrawSegment(canvas_, {x_, last_}, p);
    } else {
      DrawSegment(canvas_, p, p);  // a new start is drawn even when alone
    }
    x_ = x;
    first_ = lowest_ = highest_ = last_ = y;
    lowestFirst_ = true;
    open_ = true;
  }

  // A point that is not finite: the line breaks.
  void Break() {
    if (open_) DrawColumn();
    open_ = false;
  }

 private:
  void DrawColumn() {
    const double a = lowestFirst_ ? lowest_ : highest_;
    const double b = lowestFirst_ ? highest_ : lowest_;
    DrawSegment(canvas_, {x_, a}, {x_, b});
  }

  CCanvas& canvas_;
  bool open_ = false;
  double x_ = 0, first_ = 0, lowest_ = 0, highest_ = 0, last_ = 0;
  bool lowestFirst_ = true;  // the lowest point came before the highest
};

// Consecutive frequency points with the same plot x; X is NaN for a stretch
// of frequencies that are not finite.
using CColumnSpan = CPlotColumns::CSpan;

// Extends the last span by point i at column x, or starts a new one.
inline void AddToSpans(std::vector<CColumnSpan>& spans, std::size_t i, double x) {
  const bool same =
      !spans.empty() && (x == spans.back().X || (std::isnan(x) && std::isnan(spans.back().X)));
  if (same)
    spans.back().End = i + 1;
  else
    spans.push_back({i, i + 1, x});
}

std::vector<CColumnSpan> ColumnSpans(const std::vector<double>& columns) {
  std::vector<CColumnSpan> spans;
  for (std::size_t i = 0; i < columns.size(); ++i) AddToSpans(spans, i, columns[i]);
  return spans;
}

// Smallest and largest ValueA and ValueB of samples begin .. end - 1 in one
// pass without branches, and whether every one of them is finite.
struct CColumnScan {
  double LowA, HighA, LowB, HighB;
  bool Finite;
};

#if defined(__SSE2__)
// A sample's two values sit side by side, so one SSE2 register holds both and
// the four extremes take two instructions per sample; two samples per step
// with separate extremes keep the min/max latency chains apart.
CColumnScan ScanColumn(std::span<const CDataset> trace, std::size_t begin, std::size_t end) {
  const double* p = &trace[begin].ValueA;
  const std::size_t n = end - begin;
  __m128d low0 = _mm_loadu_pd(p), high0 = low0, low1 = low0, high1 = low0;
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  const __m128d largest = _mm_set1_pd(std::numeric_limits<double>::max());
  __m128d finite = _mm_castsi128_pd(_mm_set1_epi64x(-1));
  auto isFinite = [&](__m128d v) { return _mm_cmple_pd(_mm_and_pd(v, magnitude), largest); };
  std::size_t i = 0;
  for (; i + 1 < n; i += 2) {
    const __m128d v0 = _mm_loadu_pd(p + 2 * i), v1 = _mm_loadu_pd(p + 2 * i + 2);
    low0 = _mm_min_pd(v0, low0);
    high0 = _mm_max_pd(v0, high0);
    low1 = _mm_min_pd(v1, low1);
    high1 = _mm_max_pd(v1, high1);
    finite = _mm_and_pd(finite, _mm_and_pd(isFinite(v0), isFinite(v1)));  // NaN, inf: 0
  }
  if (i < n) {
    const __m128d v = _mm_loadu_pd(p + 2 * i);
    low0 = _mm_min_pd(v, low0);
    high0 = _mm_max_pd(v, high0);
    finite = _mm_and_pd(finite, isFinite(v));
  }
  alignas(16) double l[2], h[2];
  _mm_store_pd(l, _mm_min_pd(low0, low1));
  _mm_store_pd(h, _mm_max_pd(high0, high1));
  return CColumnScan{l[0], h[0], l[1], h[1], _mm_movemask_pd(finite) == 3};
}
#else
CColumnScan ScanColumn(std::span<const CDataset> trace, std::size_t begin, std::size_t end) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  CColumnScan s{trace[begin].ValueA, trace[begin].ValueA, trace[begin].ValueB,
                trace[begin].ValueB, true};
  bool finite = true;
  for (std::size_t i = begin; i < end; ++i) {
    const double a = trace[i].ValueA, b = trace[i].ValueB;
    s.LowA = a < s.LowA ? a : s.LowA;
    s.HighA = a > s.HighA ? a : s.HighA;
    s.LowB = b < s.LowB ? b : s.LowB;
    s.HighB = b > s.HighB ? b : s.HighB;
    finite &= (std::fabs(a) <= kLargest) & (std::fabs(b) <= kLargest);  // false for NaN, inf
  }
  s.Finite = finite;
  return s;
}
#endif

// Feeds the points begin .. end - 1 of one column to the pen. On a monotonic
// mapping (linear, collapsed) the lowest and highest plot y come from the
// smallest and largest values, so only the first, smallest, largest and last
// values are mapped and fed, the two extremes in the order they occur.
template <double CDataset::*Value>
void FeedExtremes(CColumnPen& pen, const CAxisMapping& map, std::span<const CDataset> trace,
                  std::size_t begin, std::size_t end, double x, double low, double high) {
  bool lowFirst = true;
  for (std::size_t i = begin; i < end && low != high; ++i) {
    const double v = trace[i].*Value;
    if (v == low || v == high) {
      lowFirst = v == low;
      break;
    }
  }
  pen.Add(x, map.Whole(trace[begin].*Value));
  pen.Add(x, map.Whole(lowFirst ? low : high));
  pen.Add(x, map.Whole(lowFirst ? high : low));
  pen.Add(x, map.Whole(trace[end - 1].*Value));
}

// A column holding a value that is not finite, or on a log mapping: every
// point is mapped and fed.
template <double CDataset::*Value>
void FeedEveryPoint(CColumnPen& pen, const CAxisMapping& map, std::span<const CDataset> trace,
                    std::size_t begin, std::size_t end, double x) {
  for (std::size_t i = begin; i < end; ++i) {
    const double v = trace[i].*Value;
    if (std::isfinite(v))
      pen.Add(x, map.Whole(v));
    else
      pen.Break();
  }
}

bool IsMonotonic(const CAxisMapping& map) {
  return map.GetKind() == CAxisMapping::Kind::kLinear ||
         map.GetKind() == CAxisMapping::Kind::kCollapsed;
}

// `scans`, when given, holds the column scans worked out ahead
// (ScanColumnsAhead), one per span.
void DrawTraceFast(const std::vector<CColumnSpan>& spans, std::span<const CDataset> trace,
                   const CAxisMapping& mapA, const CAxisMapping& mapB, CCanvas& imageA,
                   CCanvas& imageB, const CColumnScan* scans = nullptr) {
  CColumnPen penA(imageA), penB(imageB);
  const bool monotonicA = IsMonotonic(mapA), monotonicB = IsMonotonic(mapB);
  for (std::size_t index = 0; index < spans.size(); ++index) {
    const CColumnSpan& span = spans[index];
    const std::size_t begin = span.Begin, end = std::min(span.End, trace.size());
    if (begin >= end) break;
    const double x = span.X;
    if (std::isnan(x)) {
      penA.Break();
      penB.Break();
      continue;
    }
    const CColumnScan scan = monotonicA || monotonicB
                                 ? (scans != nullptr ? scans[index] : ScanColumn(trace, begin, end))
                                 : CColumnScan{0, 0, 0, 0, false};
    if (monotonicA && scan.Finite)
      FeedExtremes<&CDataset::ValueA>(penA, mapA, trace, begin, end, x, scan.LowA, scan.HighA);
    else
      FeedEveryPoint<&CDataset::ValueA>(penA, mapA, trace, begin, end, x);
    if (monotonicB && scan.Finite)
      FeedExtremes<&CDataset::ValueB>(penB, mapB, trace, begin, end, x, scan.LowB, scan.HighB);
    else
      FeedEveryPoint<&CDataset::ValueB>(penB, mapB, trace, begin, end, x);
  }
}

// The column scans of spans [first, last) of a trace, as DrawTraceFast would
// make them one by one.
void ScanColumnsAhead(const std::vector<CColumnSpan>& spans, std::span<const CDataset> trace, std::size_t first,
                      std::size_t last, CColumnScan* scans) {
  for (std::size_t index = first; index < last; ++index) {
    const std::size_t begin = spans[index].Begin, end = std::min(spans[index].End, trace.size());
    if (begin >= end) return;
    if (!std::isnan(spans[index].X)) scans[index] = ScanColumn(trace, begin, end);
  }
}

// A drawing of at least this many samples scans its columns (the lowest and
// highest value of every pixel column, most of its time for long traces) on
// every core first, then draws the traces in order on this thread: the
// same pixels. Traces go in batches of at most kScanBatchSamples samples and
// kScanBatchColumns column scans (their memory), cut into tasks of about
// kScanTaskSamples samples.
constexpr std::size_t kParallelDrawSamples = std::size_t{1} << 18;
constexpr std::size_t kScanBatchSamples = std::size_t{4} << 20;
constexpr std::size_t kScanBatchColumns = std::size_t{1} << 18;
constexpr std::size_t kScanTaskSamples = std::size_t{1} << 16;

// The marked traces drawn as DrawTraceFast draws them one after the other,
// their column scans made on `threads` threads.
void DrawTracesScannedAhead(const std::vector<const CTrace*>& traces, const std::vector<CColumnSpan>& spans,
                            const CAxisMapping& mapA, const CAxisMapping& mapB, unsigned threads,
                            CCanvas& imageA, CCanvas& imageB) {
  struct CTask {
    std::size_t Trace, First, Last;
  };
  std::vector<CColumnScan> scans;
  std::vector<CTask> tasks;
  for (std::size_t first = 0; first < traces.size();) {
    std::size_t last = first, samples = 0;
    while (last < traces.size() &&
           (last == first || (samples + traces[last]->size() <= kScanBatchSamples &&
                              (last - first + 1) * spans.size() <= kScanBatchColumns)))
      samples += traces[last++]->size();
    scans.resize((last - first) * spans.size());
    tasks.clear();
    for (std::size_t t = first; t < last; ++t) {
      std::size_t from = 0, taken = 0;
      for (std::size_t index = 0; index < spans.size(); ++index) {
        taken += spans[index].End - spans[index].Begin;
        if (taken >= kScanTaskSamples) {
          tasks.push_back({t, from, index + 1});
          from = index + 1;
          taken = 0;
        }
      }
      if (from < spans.size()) tasks.push_back({t, from, spans.size()});
    }
    ParallelFor(tasks.size(), threads, [&](std::size_t i) {
      const CTask& task = tasks[i];
      ScanColumnsAhead(spans, *traces[task.Trace], task.First, task.Last,
                       scans.data() + (task.Trace - first) * spans.size());
    });
    for (std::size_t t = first; t < last; ++t) {
      imageA.SetPen(kBlue);
      imageB.SetPen(kBlue);
      DrawTraceFast(spans, *traces[t], mapA, mapB, imageA, imageB, scans.data() + (t - first) * spans.size());
    }
    first = last;
  }
}

// ---------------------------------------------------------------------------

enum class CTraceDrawing { kFast, kPlain };

CGraphLabels Draw(CTraceDrawing how, const CTouchstone& network, CMarks marks,
                  const CGraphConf& a, const CGraphConf& b, const CNumberLocale& locale,
                  CCanvas& imageA, CCanvas& imageB, const CTraceUnderlay* underlay) {
  // 1. Mapping and blank images; every label starts unplaced (out of view).
  imageA.SetMapping(a.PlotWidth, a.PlotHeight);
  imageB.SetMapping(b.PlotWidth, b.PlotHeight);
  imageA.FillWhite();
  imageB.FillWhite();
  CGraphLabels labels;

  // 2-7. Grid and labels: minor lines first, then major lines over them.
  DrawXMinorGrid(a, imageA, imageB);
  DrawYMinorGrid(a, imageA);
  DrawYMinorGrid(b, imageB);
  DrawXMajorGrid(a, locale, imageA, imageB, labels);
  DrawYMajorGrid(a, locale, imageA, kYLabelOriginA, labels.Y);
  DrawYMajorGrid(b, locale, imageB, kYLabelOriginB, labels.Y + kYLabelsPerGraph);

  // 8. Traces in grid order, X from graph A on both images; compared
  // files' traces first, so that the network's lie on top of them.
  if (underlay != nullptr) underlay->Draw(a, b, imageA, imageB);
  const std::vector<double> columns = PlotColumns(network, a);
  const std::vector<CColumnSpan> spans =
      how == CTraceDrawing::kFast ? ColumnSpans(columns) : std::vector<CColumnSpan>{};
  const CAxisMapping mapA = CAxisMapping::Make(a.YLog, a.Ymin, a.Ymax);
  const CAxisMapping mapB = CAxisMapping::Make(b.YLog, b.Ymin, b.Ymax);
  if (how == CTraceDrawing::kFast && (IsMonotonic(mapA) || IsMonotonic(mapB))) {
    std::vector<const CTrace*> marked;
    std::size_t samples = 0;
    ForEachMarkedTrace(network, marks, [&](const CTrace& trace) {
      marked.push_back(&trace);
      samples += trace.size();
    });
    const unsigned threads = samples >= kParallelDrawSamples ? WorkerThreadCount() : 1;
    if (threads > 1) {
      DrawTracesScannedAhead(marked, spans, mapA, mapB, threads, imageA, imageB);
      return labels;
    }
  }
  ForEachMarkedTrace(network, marks, [&](const CTrace& trace) {
    imageA.SetPen(kBlue);
    imageB.SetPen(kBlue);
    if (how == CTraceDrawing::kPlain) {
      DrawTracePlain(columns, trace, mapA, mapB, imageA, imageB);
    } else {
      DrawTraceFast(spans, trace, mapA, mapB, imageA, imageB);
    }
  });
  return labels;
}

}  // namespace

CGraphLabels DrawGraphs(const CTouchstone& network, CMarks marks, const CGraphConf& a,
                        const CGraphConf& b, const CNumberLocale& locale, CCanvas& imageA,
                        CCanvas& imageB, const CTraceUnderlay* underlay) {
  ClearUpperVectorState();
  return Draw(CTraceDrawing::kFast, network, marks, a, b, locale, imageA, imageB, underlay);
}

// The spans straight from the frequencies, without a list of columns.
CPlotColumns::CPlotColumns(const CFrequencyList& frequencies, CFrequencyScale scale,
                           const CGraphConf& a) {
  const CAxisMapping x = CAxisMapping::Make(a.XLog, a.Xmin, a.Xmax);
  const bool same = scale.Multiply == 1.0 && scale.Divide == 1.0;  // no division per point
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    const double f = same ? frequencies[i].Frequency : scale(frequencies[i].Frequency);
    AddToSpans(spans_, i, std::isfinite(f) ? x.Whole(f) : std::nan(""));
  }
}

void DrawTraceOnGraphs(const CPlotColumns& columns, std::span<const CDataset> trace,
                       const CGraphConf& a, const CGraphConf& b, CColor color, CCanvas& imageA,
                       CCanvas& imageB) {
  const CAxisMapping mapA = CAxisMapping::Make(a.YLog, a.Ymin, a.Ymax);
  const CAxisMapping mapB = CAxisMapping::Make(b.YLog, b.Ymin, b.Ymax);
  imageA.SetPen(color);
  imageB.SetPen(color);
  DrawTraceFast(columns.Spans(), trace, mapA, mapB, imageA, imageB);
}

CGraphLabels DrawGraphsPlain(const CTouchstone& network, CMarks marks, const CGraphConf& a,
                             const CGraphConf& b, const CNumberLocale& locale, CCanvas& imageA,
                             CCanvas& imageB) {
  return Draw(CTraceDrawing::kPlain, network, marks, a, b, locale, imageA, imageB, nullptr);
}
