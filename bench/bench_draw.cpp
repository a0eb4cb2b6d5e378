// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing speed on a big network: a 4-port network of 100,001 points with
// all 16 traces shown.
//   Plain       both graphs with one LineTo per segment (the reference)
//   Fast        both graphs with one vertical run per pixel column
//   CursorMove  what a track bar move costs when the drawn graphs are kept:
//               copy the two cached images, draw the red cursor line on both,
//               compute the readouts at the new frequency
//   FullRefresh a new mark: selection extents, rescaling, fast redraw, cursor
// The ratios Plain / CursorMove (target >= 40) and Plain / FullRefresh
// (target >= 10) are printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "cursor/Cursor.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "netmath/Selection.h"

namespace {

constexpr int kPorts = 4;
constexpr int kPoints = 100001;

CTouchstone MakeNetwork() { return MakeCouplerNetwork(kPorts, kPoints); }

struct CScene {
  CTouchstone Network = MakeNetwork();
  std::vector<uint8_t> Marks = std::vector<uint8_t>(kPorts * kPorts, 1);
  CGraphConf A, B;
  CNumberLocale Locale;

  CScene() { Rescale(); }

  // RefreshSelection's extents, then RescaleGraphs.
  void Rescale() { ScaleToSelection(Network, Marks, A, B); }
};

CScene& Scene() {
  static CScene scene;
  return scene;
}

// The red cursor line and the readouts at track bar position p.
void DrawCursor(CScene& s, CRasterImage& imageA, CRasterImage& imageB, int32_t p) {
  for (CRasterImage* image : {&imageA, &imageB}) {
    image->SetPen(kRed);
    image->MoveTo(p, 1);
    image->LineTo(p, 500);
  }
  benchmark::DoNotOptimize(ComputeReadouts(s.Network, s.Marks, PositionToFrequency(s.A, p)));
}

void Plain(benchmark::State& state) {
  CScene& s = Scene();
  CRasterImage imageA, imageB;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawGraphsPlain(s.Network, s.Marks, s.A, s.B, s.Locale, imageA, imageB));
    benchmark::ClobberMemory();
  }
}

void Fast(benchmark::State& state) {
  CScene& s = Scene();
  CRasterImage imageA, imageB;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawGraphs(s.Network, s.Marks, s.A, s.B, s.Locale, imageA, imageB));
    benchmark::ClobberMemory();
  }
}

void CursorMove(benchmark::State& state) {
  CScene& s = Scene();
  CRasterImage cachedA, cachedB;
  DrawGraphs(s.Network, s.Marks, s.A, s.B, s.Locale, cachedA, cachedB);
  int32_t p = 0;
  for (auto _ : state) {
    CRasterImage imageA = cachedA, imageB = cachedB;
    DrawCursor(s, imageA, imageB, p);
    p = (p + 37) % 501;
    benchmark::DoNotOptimize(imageA.Bits());
    benchmark::DoNotOptimize(imageB.Bits());
  }
}

void FullRefresh(benchmark::State& state) {
  CScene& s = Scene();
  CRasterImage imageA, imageB;
  for (auto _ : state) {
    s.Rescale();
    DrawGraphs(s.Network, s.Marks, s.A, s.B, s.Locale, imageA, imageB);
    DrawCursor(s, imageA, imageB, 250);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(CursorMove)->Unit(benchmark::kMillisecond);
BENCHMARK(FullRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Scene();  // build the network outside the timings
  CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.Seconds;
  if (t.count("Plain") && t.count("Fast") && t.count("CursorMove") && t.count("FullRefresh")) {
    std::printf("\nDrawing of both graphs, %d ports x %d points, all traces shown:\n", kPorts,
                kPoints);
    std::printf("  plain / fast          = %7.1f\n", t.at("Plain") / t.at("Fast"));
    std::printf("  plain / cursor move   = %7.1f   (target >= 40)\n",
                t.at("Plain") / t.at("CursorMove"));
    std::printf("  plain / full refresh  = %7.1f   (target >= 10)\n",
                t.at("Plain") / t.at("FullRefresh"));
  }
  benchmark::Shutdown();
  return 0;
}
