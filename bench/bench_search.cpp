// SPDX-License-Identifier: GPL-3.0-or-later
// Level search and Log button speed on a big network: a 4-port network of
// 100,001 points in dB with all 16 traces shown.
//   BarePass       reads every shown sample's graph-A value once (counts
//                  those at or below -3: a pass the compiler vectorises)
//   Minus3dBNone   one "-3dB" press that finds nothing (every value stays
//                  below -3 dB): every segment of every trace is tested
//   Minus3dBFirst  the same press on a network whose first trace crosses
//                  -3 dB half way along the axis
//   LogClick       a Log button click: switch the X axis, rescale both
//                  graphs, redraw both in full, cursor and readouts
// The ratio Minus3dBNone / BarePass (target: at most 3) is printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "cursor/Cursor.h"
#include "cursor/Search.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "netmath/Selection.h"

namespace {

constexpr int kPorts = 4;
constexpr int kPoints = 100001;
constexpr double kTarget = -3.0;

// The coupler-like network in DB, as a file of this size reads: responses
// between about -40 and -7.4 dB with some ripple. No trace reaches -3 dB.
CTouchstone MakeNetwork() {
  CTouchstone n = MakeCouplerNetwork(kPorts, kPoints);
  n.DataFormat = kFormatDB;
  for (CTrace& trace : n.Traces)
    for (CDataset& sample : trace) sample.ValueA = 20.0 * std::log10(0.5 * sample.ValueA);
  return n;
}

struct CScene {
  CTouchstone Network = MakeNetwork();
  std::vector<uint8_t> Marks = std::vector<uint8_t>(kPorts * kPorts, 1);
  CGraphConf A, B;
  CNumberLocale Locale;

  CScene() {
    ScaleToSelection(Network, Marks, A, B);
  }
};

CScene& Scene() {
  static CScene scene;
  return scene;
}

void BarePass(benchmark::State& state) {
  const CScene& s = Scene();
  for (auto _ : state) {
    long count = 0;
    for (std::size_t t = 0; t < s.Network.Traces.size(); ++t) {
      if (s.Marks[t] == 0) continue;
      for (const CDataset& sample : s.Network.Traces[t]) count += sample.ValueA <= kTarget;
    }
    benchmark::DoNotOptimize(count);
  }
}

void Minus3dBNone(benchmark::State& state) {
  const CScene& s = Scene();
  for (auto _ : state) {
    const CLevelSearch hit = SearchLevel(s.Network, s.Marks, s.A, 0, kTarget, 0);
    if (hit.Found) state.SkipWithError("the network crosses -3 dB");
    benchmark::DoNotOptimize(hit);
  }
}

void Minus3dBFirst(benchmark::State& state) {
  static CTouchstone crossing = [] {
    CTouchstone n = Scene().Network;
    for (std::size_t i = kPoints / 2; i < kPoints; ++i) n.Traces[0][i].ValueA = -1.0;
    return n;
  }();
  const CScene& s = Scene();
  for (auto _ : state) {
    const CLevelSearch hit = SearchLevel(crossing, s.Marks, s.A, 0, kTarget, 0);
    if (!hit.Found) state.SkipWithError("no crossing found");
    benchmark::DoNotOptimize(hit);
  }
}

// What ButtonXLogClick does after flipping the switch: RescaleGraphs, which
// rescales both graphs and redraws them in full with the cursor and readouts.
void LogClick(benchmark::State& state) {
  CScene& s = Scene();
  CRasterImage imageA, imageB;
  for (auto _ : state) {
    s.A.XLog = s.B.XLog = !s.A.XLog;
    RescaleGraphConfs(s.A, s.B);
    DrawGraphs(s.Network, s.Marks, s.A, s.B, s.Locale, imageA, imageB);
    for (CRasterImage* image : {&imageA, &imageB}) {
      image->SetPen(kRed);
      image->MoveTo(250, 1);
      image->LineTo(250, 500);
    }
    benchmark::DoNotOptimize(
        ComputeReadouts(s.Network, s.Marks, PositionToFrequency(s.A, 250)));
    benchmark::ClobberMemory();
  }
  s.A.XLog = s.B.XLog = false;
  RescaleGraphConfs(s.A, s.B);
}

BENCHMARK(BarePass)->Unit(benchmark::kMillisecond);
BENCHMARK(Minus3dBNone)->Unit(benchmark::kMillisecond);
BENCHMARK(Minus3dBFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(LogClick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Scene();  // build the network outside the timings
  CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.Seconds;
  if (t.count("BarePass") && t.count("Minus3dBNone") && t.count("LogClick")) {
    std::printf("\nLevel search, %d ports x %d points in dB, all traces shown:\n", kPorts, kPoints);
    std::printf("  -3dB finding nothing / bare pass = %5.2f   (target <= 3)\n",
                t.at("Minus3dBNone") / t.at("BarePass"));
    std::printf("  Log button click (rescale + full redraw) = %.2f ms\n", t.at("LogClick") * 1e3);
  }
  benchmark::Shutdown();
  return 0;
}
