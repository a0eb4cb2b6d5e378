// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for everything a file reaches after it is read: any bytes
// are read, every trace is marked, both graphs are scaled and drawn, and the
// cursor reads values at several positions, the level search runs from
// them, then again after the first point is removed. The fast drawing must
// match the plain one pixel for pixel, whatever the data (NaN, huge values,
// ragged traces, a single point), and a search hit must lie right of its start.
// The Analysis quantities run on every trace too: each has one value or NaN
// per sample (never an infinity), a VSWR is at least 1, the plot series of
// every kind map to pixel lines, and the markers' JSON is whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <sstream>
#include <string_view>
#include <vector>

#include "analysis/Markers.h"
#include "analysis/PlotLayout.h"
#include "analysis/Quantities.h"
#include "cursor/Cursor.h"
#include "cursor/Search.h"
#include "fuzz/NullSink.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "netmath/Selection.h"
#include "touchstone/Reader.h"
#include "touchstone/RemovePoint.h"

namespace {

void CheckAnalysis(const CTouchstone& network, const std::vector<uint8_t>& marks) {
  const std::vector<CAnalysisTrace> traces = TracesOfNetwork(network, marks);
  for (const CAnalysisTrace& trace : traces) {
    for (const CQuantity& quantity : Quantities()) {
      const std::vector<double> values = ComputeQuantity(quantity, trace);
      if (values.size() != trace.Size()) std::abort();
      for (double value : values) {
        if (std::isinf(value)) std::abort();
        if (quantity.Id == QuantityId::kVswr && value < 1.0) std::abort();
      }
    }
  }
  std::ostringstream table;
  WriteQuantityTable(traces, *FindQuantity("group-delay"), "GHz", table);
  for (const CPlotKind& kind : PlotKinds()) {
    std::vector<CPlotSeries> series;
    const CPlotRequest request{kind.Id, QuantityId::kPhaseUnwrapped};
    for (const CAnalysisTrace& trace : traces) series.push_back(SeriesOf(request, trace));
    const CPlotLayout layout = LayoutPlot(kind.Id, series, 640, 480, {60, 30, 20, 40});
    for (const CPlotSeries& one : series) {
      const CPolylines lines = PixelLines(one, layout.Map, kind.Id);
      std::size_t previous = 0;
      for (std::size_t end : lines.RunEnds) {
        if (end <= previous || end > lines.Points.size()) std::abort();
        previous = end;
      }
    }
    (void)NearestSampleTo(series, layout.Map, {320, 240}, 12);
  }
  const double first = network.Frequencies.front().Frequency, last = network.Frequencies.back().Frequency;
  const double frequencies[] = {first, last, (first + last) / 2, first - 1};
  const std::string json = MarkersJson("fuzz", "GHz", network.Reference,
                                       MarkerTable(traces, frequencies));
  if (json.front() != '{' || json.substr(json.size() - 2) != "}\n") std::abort();
}

}  // namespace

// The first byte chooses the log switches the user asked for (bit 0: X,
// bit 1: Y of graph A, bit 2: Y of graph B); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t switches = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  CTouchstone network;
  CReaderState state;
  CNullSink sink;
  state.BeginLoad();
  ReadTouchstone(bytes, network, state, sink);
  if (network.Frequencies.empty()) return 0;

  const int ports = network.PortCount();
  const std::vector<uint8_t> marks(static_cast<std::size_t>(ports) * ports, 1);
  const CSelection selection = ComputeSelection(network, marks);
  if (selection.ShownTraceCount == 0) return 0;

  CGraphConf a, b;
  for (CGraphConf* conf : {&a, &b}) {
    conf->DataXmin = network.Frequencies.front().Frequency;
    conf->DataXmax = network.Frequencies.back().Frequency;
  }
  StoreExtents(selection, a, b);
  // The window offers a log axis only when its extents have one sign.
  a.XLog = b.XLog = (switches & 1) && a.XSameSign();
  a.YLog = (switches & 2) && a.YSameSign();
  b.YLog = (switches & 4) && b.YSameSign();
  RescaleGraphConfs(a, b);

  const CNumberLocale locale;
  CRasterImage fastA, fastB, plainA, plainB;
  DrawGraphs(network, marks, a, b, locale, fastA, fastB);
  DrawGraphsPlain(network, marks, a, b, locale, plainA, plainB);
  if (!(fastA == plainA) || !(fastB == plainB)) std::abort();

  for (int32_t position : {0, 1, 137, 250, 499, 500}) {
    const double frequency = PositionToFrequency(a, position);
    const CCursorReadouts readouts = ComputeReadouts(network, marks, frequency);
    (void)FormatReadout(frequency, locale);
    for (const std::optional<double>* value :
         {&readouts.Amax, &readouts.Amin, &readouts.Bmax, &readouts.Bmin})
      if (*value) (void)FormatReadout(**value, locale);
  }

  CheckAnalysis(network, marks);

  // Search for -3 and for a value the data takes (a touch at a point).
  const CTrace& firstTrace = network.Traces.front();
  const double taken = firstTrace.empty() ? 0.0 : firstTrace.back().ValueA;
  for (int removal = 0; removal < 2; ++removal) {
    for (int32_t position : {0, 137, 499, 500}) {
      for (int32_t graph : {0, 1}) {
        for (double target : {-3.0, taken}) {
          const CLevelSearch hit = SearchLevel(network, marks, a, graph, target, position);
          if (hit.Found && hit.Position <= (position == 500 ? 0 : position)) std::abort();
        }
      }
    }
    RemoveFirstPoint(network);
  }
  return 0;
}
