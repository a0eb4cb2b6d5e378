// SPDX-License-Identifier: GPL-3.0-or-later
// The Analysis window's speed on a 4-port network of 100,001 points with
// the 4 reflection traces (S11, S22, S33, S44) shown:
//
//   MainFullRefresh  the main window's full refresh of those 4 traces
//                    (selection extents, rescale, both graphs, cursor)
//   SmithRedraw      the Analysis window's full redraw of its Smith chart:
//                    the series computed again from the traces, grid (from
//                    its cache), traces, legend and markers painted into
//                    the plot image
//   SmithReadTraces  the traces read from the network again first (a
//                    format click, a new mark)
//   SmithMarkerMove  a cursor or marker move: the cached picture copied, the
//                    markers painted on top and the marker table computed
//   MarkersOnBigFile `--markers` on the 16-port 10,001-point file (110 MB):
//                    the marker table's share of load + table
//
// Printed ratios: Smith redraw / main full refresh (target <= 2), marker
// move / Smith redraw (target <= 0.1), markers' share of the run (target
// <= 5 %), and, when python3 with scikit-rf and matplotlib is found, the
// whole-process `quelvora --export-smith` against scikit-rf's plot_s_smith
// of the same 4 traces saved as PNG (target >= 20 times faster), by the
// wall clock and, for a loaded machine, by processor time.
//
// With --benchmark_filter the two whole-run comparisons run only when the
// filter names them: --benchmark_filter=ExportSmith runs just the last.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string_view>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include "bench/BenchProcess.h"
#include "analysis/Markers.h"
#include "app/cli/CommandLine.h"
#include "app/analysis/AnalysisPicture.h"
#include "bench/BenchFiles.h"
#include "bench/BenchSupport.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "touchstone/Load.h"
#include "touchstone/Writer.h"

namespace {

constexpr int kPorts = 4;
constexpr int kPoints = 100001;
const QSize kPlotSize(880, 540);  // the plot area of the window at its first size

std::vector<uint8_t> DiagonalMarks() {
  std::vector<uint8_t> marks(kPorts * kPorts, 0);
  for (int p = 0; p < kPorts; ++p) marks[static_cast<std::size_t>(p * kPorts + p)] = 1;
  return marks;
}

struct CScene {
  CTouchstone Network = MakeCouplerNetwork(kPorts, kPoints);
  std::vector<uint8_t> Marks = DiagonalMarks();
};

CScene& Scene() {
  static CScene scene;
  return scene;
}

CAnalysisPicture SmithPicture(const CScene& s) {
  CAnalysisPicture picture;
  picture.Scene.Traces = TracesOfNetwork(s.Network, s.Marks);
  picture.Scene.Request = {PlotKind::kSmith, QuantityId::kDb};
  picture.Scene.Cursor = 7.5;
  picture.Scene.Markers = {2.4, 5.8, 12.0};
  return picture;
}

void MainFullRefresh(benchmark::State& state) {
  CScene& s = Scene();
  CGraphConf a, b;
  CRasterImage imageA, imageB;
  for (auto _ : state) {
    ScaleToSelection(s.Network, s.Marks, a, b);
    DrawGraphs(s.Network, s.Marks, a, b, CNumberLocale{}, imageA, imageB);
    for (CRasterImage* image : {&imageA, &imageB}) {
      image->SetPen(kRed);
      image->MoveTo(250, 1);
      image->LineTo(250, 500);
    }
    benchmark::DoNotOptimize(ComputeReadouts(s.Network, s.Marks, PositionToFrequency(a, 250)));
    benchmark::ClobberMemory();
  }
}

// The window's redraw after its traces changed: their series computed again,
// the picture painted (the grid from its cache, as in the window).
void SmithRedraw(benchmark::State& state) {
  CScene& s = Scene();
  QImage image(kPlotSize, QImage::Format_RGB32);
  CAnalysisPicture picture = SmithPicture(s);
  for (auto _ : state) {
    picture.SeriesChanged();
    QPainter painter(&image);
    picture.Paint(painter, kPlotSize);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void SmithMarkerMove(benchmark::State& state) {
  CScene& s = Scene();
  CAnalysisPicture picture = SmithPicture(s);
  QImage base(kPlotSize, QImage::Format_RGB32);
  {
    QPainter painter(&base);
    picture.PaintBase(painter, kPlotSize);
  }
  QImage image(kPlotSize, QImage::Format_RGB32);
  double cursor = 1.0;
  for (auto _ : state) {
    picture.Scene.Cursor = cursor;
    cursor = cursor >= 19.0 ? 1.0 : cursor + 0.37;
    QPainter painter(&image);
    painter.drawImage(0, 0, base);
    picture.PaintOverlay(painter, kPlotSize);
    painter.end();
    std::vector<double> frequencies = {*picture.Scene.Cursor};
    frequencies.insert(frequencies.end(), picture.Scene.Markers.begin(), picture.Scene.Markers.end());
    benchmark::DoNotOptimize(MarkerTable(picture.Scene.Traces, frequencies));
    benchmark::DoNotOptimize(image.constBits());
  }
}

BENCHMARK(MainFullRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(SmithRedraw)->Unit(benchmark::kMillisecond);

// The traces read from the network again (a format click, a new mark): the
// samples of the 4 traces brought into complex form.
void SmithReadTraces(benchmark::State& state) {
  CScene& s = Scene();
  for (auto _ : state) benchmark::DoNotOptimize(TracesOfNetwork(s.Network, s.Marks));
}
BENCHMARK(SmithReadTraces)->Unit(benchmark::kMillisecond);
BENCHMARK(SmithMarkerMove)->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

// Processor time of this process: the in-process shares stay fair when other
// programs load the machine.
double CpuSeconds(const std::function<void()>& run) {
  const std::clock_t start = std::clock();
  run();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

double Seconds(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// --markers on the 110 MB file: load, then the table of three markers for
// every one of its 256 traces, each the fastest of three.
void MarkersShare() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelvora-bench-analysis";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "big.s16p").string();
  std::ofstream(file, std::ios::binary) << FileBytes(2);
  double load = 1e300, table = 1e300;
  for (int round = 0; round < 3; ++round) {
    CTouchstone network;
    load = std::min(load, CpuSeconds([&] { LoadTouchstoneFile(file, network); }));
    table = std::min(table, CpuSeconds([&] {
      std::vector<std::size_t> all(network.Traces.size());
      for (std::size_t t = 0; t < all.size(); ++t) all[t] = t;
      const double frequencies[] = {0.2, 0.5, 0.9};
      benchmark::DoNotOptimize(MarkersJson(file, "GHz", 50, MarkerTableOfNetwork(network, all, frequencies)));
    }));
  }
  std::printf("  --markers on %s (110 MB): load %.0f ms, markers %.0f ms: %.1f %% of the run (target <= 5 %%)\n",
              kFiles[2].Name, load * 1e3, table * 1e3, 100.0 * table / (load + table));
  std::filesystem::remove_all(folder);
}

// Wall clock and processor time of the child processes a run started.
struct CTimes {
  double Wall = 0.0, Cpu = 0.0;
};

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

CTimes Timed(const std::function<void()>& run) {
  const double cpu = ChildrenCpuSeconds();
  const double wall = Seconds(run);
  return {wall, ChildrenCpuSeconds() - cpu};
}

// The best of a few runs, wall clock and processor time each on its own.
struct CRun {
  double Wall = 1e300, Cpu = 1e300;
  void Keep(CTimes times) {
    Wall = std::min(Wall, times.Wall);
    Cpu = std::min(Cpu, times.Cpu);
  }
};

constexpr const char* kPythonSmith = R"(import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import skrf
network = skrf.Network(sys.argv[1])
figure, axes = plt.subplots(figsize=(7.2, 6), dpi=100)
for port in range(network.nports):
    network.plot_s_smith(m=port, n=port, ax=axes)
figure.savefig(sys.argv[2])
)";

// The whole process: quelvora --export-smith against scikit-rf + matplotlib.
void ExportSmithAgainstPython() {
#ifdef QUELVORA_BINARY
  std::string python;
  for (const char* candidate : {"/usr/bin/python3", "python3"})
    if (python.empty() && Spawn({candidate, "-c", "import skrf, matplotlib"}) == 0) python = candidate;
  if (python.empty()) {
    std::printf("  --export-smith against Python: skipped (python3 with skrf and matplotlib not found;\n"
                "  Debian: apt-get install python3-scikit-rf python3-matplotlib)\n");
    return;
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelvora-bench-smith";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "coupler.s4p").string(), script = (folder / "smith.py").string();
  SaveTouchstoneFile(Scene().Network, file);
  std::ofstream(script) << kPythonSmith;
  const std::string png = (folder / "smith.png").string(), pyPng = (folder / "python.png").string();
  const std::string program = QUELVORA_BINARY;
  CRun quelvora, scikit;
  for (int round = 0; round < 3; ++round) {
    quelvora.Keep(Timed([&] { Spawn({program, "--export-smith", png, "--traces", "11,22,33,44", file}); }));
    if (round < 2) scikit.Keep(Timed([&] { Spawn({python, script, file, pyPng}); }));
  }
  const bool ok = std::filesystem::exists(png) && std::filesystem::exists(pyPng);
  std::printf("  quelvora --export-smith %.0f ms, scikit-rf plot_s_smith + PNG %.0f ms: %.1f times faster "
              "(target >= 20)%s\n", quelvora.Wall * 1e3, scikit.Wall * 1e3, scikit.Wall / quelvora.Wall,
              ok ? "" : " [a run failed]");
  // On a loaded machine the wall clock waits for other programs; processor
  // time (all threads, user and system) shows the work itself.
  std::printf("  (processor time: quelvora %.0f ms, scikit-rf %.0f ms: %.1f times less)\n", quelvora.Cpu * 1e3,
              scikit.Cpu * 1e3, scikit.Cpu / quelvora.Cpu);
  std::filesystem::remove_all(folder);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char name[] = "bench_analysis";
  char* qtArgv[] = {name, nullptr};
  QApplication application(qtArgc, qtArgv);
  ApplyApplicationLook();
  // The whole-process comparisons take a while: with a filter they run only
  // when it names them ("--benchmark_filter=ExportSmith" runs just that one).
  std::string filter;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--benchmark_filter=")) filter = argv[i] + 19;
  const auto wanted = [&](const char* name) { return filter.empty() || std::regex_search(name, std::regex(filter)); };
  benchmark::Initialize(&argc, argv);
  Scene();
  CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.Seconds;
  std::printf("\nAnalysis window, %d ports x %d points, the 4 reflection traces on a Smith chart:\n", kPorts,
              kPoints);
  if (t.count("MainFullRefresh") && t.count("SmithRedraw") && t.count("SmithMarkerMove")) {
    std::printf("  Smith redraw / main full refresh = %6.2f   (target <= 2)\n",
                t.at("SmithRedraw") / t.at("MainFullRefresh"));
    std::printf("  marker move / Smith redraw       = %6.3f   (target <= 0.1)\n",
                t.at("SmithMarkerMove") / t.at("SmithRedraw"));
    if (t.count("SmithReadTraces"))
      std::printf("  (reading the 4 traces from the network again first: + %.2f main full refreshes)\n",
                  t.at("SmithReadTraces") / t.at("MainFullRefresh"));
  }
  if (wanted("MarkersOnBigFile")) MarkersShare();
  if (wanted("ExportSmith")) ExportSmithAgainstPython();
  benchmark::Shutdown();
  return 0;
}
