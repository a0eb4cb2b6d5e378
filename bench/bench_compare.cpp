// SPDX-License-Identifier: GPL-3.0-or-later
// Compared files in the main graphs: a full refresh (selection extents,
// rescaling, redraw of both graphs, cursor) of a 4-port network of 100,001
// points with all 16 traces shown, alone and with 8 compared files of the
// same size, and the memory one compared file costs beyond its network.
//   Alone          the refresh without compared files
//   Compared8      the same with 8 compared files in the network's format
//   Compared8Other the same with the 8 files in another format (DB beside
//                  MA: every compared sample converted while it is drawn)
// The ratio Compared8 / Alone (target <= 9.5) is printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchSupport.h"
#include "compare/ComparedView.h"
#include "cursor/Cursor.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "netmath/Formats.h"
#include "netmath/Selection.h"
#include "touchstone/Writer.h"

namespace {

constexpr int kPorts = 4;
constexpr int kPoints = 100001;

// Each compared file a little different from the network.
CTouchstone MakeNetwork(double shift) { return MakeCouplerNetwork(kPorts, kPoints, shift); }

struct CScene {
  CTouchstone Network = MakeNetwork(0);
  std::vector<uint8_t> Marks = std::vector<uint8_t>(kPorts * kPorts, 1);
  CComparedFiles None, Same, Other;
  CGraphConf A, B;
  CNumberLocale Locale;

  CScene() {
    for (int i = 1; i <= 8; ++i) {
      CTouchstone file = MakeNetwork(0.1 * i);
      Same.Add("same.s4p", file, kKindS);
      ConvertFormat(file, kFormatDB);
      Other.Add("other.s4p", std::move(file), kKindS);
    }
  }
};

CScene& Scene() {
  static CScene scene;
  return scene;
}

// What the window does on a new mark: the extents (with the compared
// files'), the axes, the redraw, the cursor line and its readouts.
void Refresh(CScene& s, const CComparedFiles& files, CRasterImage& imageA, CRasterImage& imageB) {
  CSelection selection = ComputeSelection(s.Network, s.Marks);
  if (!files.Empty()) IncludeComparedExtents(files, s.Network, s.Marks, selection);
  for (CGraphConf* g : {&s.A, &s.B}) {
    g->DataXmin = s.Network.Frequencies.front().Frequency;
    g->DataXmax = s.Network.Frequencies.back().Frequency;
  }
  StoreExtents(selection, s.A, s.B);
  RescaleGraphConfs(s.A, s.B);
  const CComparedUnderlay underlay(files, s.Network, s.Marks);
  DrawGraphs(s.Network, s.Marks, s.A, s.B, s.Locale, imageA, imageB,
             files.Empty() ? nullptr : &underlay);
  for (CRasterImage* image : {&imageA, &imageB}) {
    image->SetPen(kRed);
    image->MoveTo(250, 1);
    image->LineTo(250, 500);
  }
  benchmark::DoNotOptimize(ComputeReadouts(s.Network, s.Marks, PositionToFrequency(s.A, 250)));
}

template <CComparedFiles CScene::*Files>
void RefreshWith(benchmark::State& state) {
  CScene& s = Scene();
  CRasterImage imageA, imageB;
  for (auto _ : state) {
    Refresh(s, s.*Files, imageA, imageB);
    benchmark::ClobberMemory();
  }
}

void Alone(benchmark::State& state) { RefreshWith<&CScene::None>(state); }
void Compared8(benchmark::State& state) { RefreshWith<&CScene::Same>(state); }
void Compared8Other(benchmark::State& state) { RefreshWith<&CScene::Other>(state); }

BENCHMARK(Alone)->Unit(benchmark::kMillisecond);
BENCHMARK(Compared8)->Unit(benchmark::kMillisecond);
BENCHMARK(Compared8Other)->Unit(benchmark::kMillisecond);

// One compared file read from disk: the resident memory it adds beyond the
// bytes its network keeps (target <= 1 MiB).
void PrintMemory() {
  char path[] = "/tmp/quelvora-bench-compare-XXXXXX.s4p";
  const int fd = mkstemps(path, 4);
  if (fd < 0) return;
  close(fd);
  const CWriteResult written = SaveTouchstoneFile(MakeNetwork(0.5), path);
  if (written.Status != WriteStatus::kWritten) {
    std::printf("  memory not measured: %s\n", written.Message.c_str());
    return;
  }
  // The first read also brings the reader's code and buffers into memory;
  // the second shows what each further file costs.
  CComparedFiles files;
  for (int n = 1; n <= 2; ++n) {
    const long before = StatusKiB("VmRSS:");
    const CCompareResult added = files.Add(path, kKindS);
    const long after = StatusKiB("VmRSS:");
    if (added.Status != CompareStatus::kAdded) {
      std::printf("  memory not measured: %s\n", added.Message.c_str());
      break;
    }
    const double network = static_cast<double>(files[files.Size() - 1].Network.BytesKept()) / 1024.0;
    std::printf("  compared file %d: %.0f KiB resident, its network %.0f KiB: %+.0f KiB beyond it"
                "   (target <= 1024)\n",
                n, static_cast<double>(after - before), network,
                static_cast<double>(after - before) - network);
  }
  std::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Scene();  // build the networks outside the timings
  CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.Seconds;
  std::printf("\nFull refresh, %d ports x %d points, all traces shown:\n", kPorts, kPoints);
  if (t.count("Alone") && t.count("Compared8"))
    std::printf("  8 compared files / alone                = %5.2f   (target <= 9.5)\n",
                t.at("Compared8") / t.at("Alone"));
  if (t.count("Alone") && t.count("Compared8Other"))
    std::printf("  8 compared files in another format / alone = %5.2f\n",
                t.at("Compared8Other") / t.at("Alone"));
  PrintMemory();
  benchmark::Shutdown();
  return 0;
}
