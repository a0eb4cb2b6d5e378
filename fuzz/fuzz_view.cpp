// libFuzzer target for everything a file reaches after it is read: any bytes
// are read, every trace is marked, both graphs are scaled and drawn, and the
// cursor reads values at several positions. The fast drawing must match the
// plain one pixel for pixel, whatever the data (NaN, huge values, ragged
// traces, a single point).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "cursor/Cursor.h"
#include "fuzz/NullSink.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "netmath/Selection.h"
#include "touchstone/Reader.h"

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
  return 0;
}
