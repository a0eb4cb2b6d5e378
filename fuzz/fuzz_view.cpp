// libFuzzer target for everything a file reaches after it is read: any bytes
// are read, every trace is marked, both graphs are scaled and drawn, and the
// cursor reads values at several positions, the level search runs from
// them, then again after the first point is removed. The fast drawing must
// match the plain one pixel for pixel, whatever the data (NaN, huge values,
// ragged traces, a single point), and a search hit must lie right of its start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "cursor/Cursor.h"
#include "cursor/Search.h"
#include "fuzz/NullSink.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "netmath/Selection.h"
#include "touchstone/Reader.h"
#include "touchstone/RemovePoint.h"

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
