// SPDX-License-Identifier: GPL-3.0-or-later
// Display formats and Save on the 4-port 100,001-point file of the reader
// benchmark (1.6 million samples).
//
// Each conversion is timed against a bare loop of the same math over the
// same samples (target: at most 1.5 times); the whole click adds what the
// window does after converting (selection extents, rescale, drawing, cursor
// readouts). Save is timed to memory and to a file in a temporary folder
// against a bare std::to_chars pass that writes the same numbers with 15
// significant digits (target: at most 2 times). Every figure is the fastest
// of alternating rounds, so a change of machine load hits both sides alike.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/BenchSupport.h"
#include "cursor/Cursor.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "netmath/Formats.h"
#include "netmath/Selection.h"
#include "touchstone/Reader.h"
#include "touchstone/Writer.h"

namespace {

using Clock = std::chrono::steady_clock;

const CTouchstone& Network(int32_t format) {
  static CTouchstone forms[3];
  static bool loaded = false;
  if (!loaded) {
    LoadNetwork(FileBytes(1), forms[kFormatMA]);
    forms[kFormatDB] = forms[kFormatMA];
    MaToDb(forms[kFormatDB]);
    forms[kFormatRI] = forms[kFormatMA];
    MaToRi(forms[kFormatRI]);
    loaded = true;
  }
  return forms[format];
}

std::size_t SampleCount(const CTouchstone& network) {
  std::size_t count = 0;
  for (const CTrace& trace : network.Traces) count += trace.size();
  return count;
}

// ---- The bare loops: the math alone, no checks, no format bookkeeping ------

constexpr double kPi = 3.141592653589793;

template <typename Step>
void BareLoop(CTouchstone& network, Step step) {
  for (CTrace& trace : network.Traces)
    for (CDataset& sample : trace) step(sample);
}

void BareMaToRi(CTouchstone& n) {
  BareLoop(n, [](CDataset& s) {
    const double m = s.ValueA, t = s.ValueB * kPi * (1.0 / 180.0);
    s.ValueA = m * std::cos(t);
    s.ValueB = m * std::sin(t);
  });
}
void BareMaToDb(CTouchstone& n) { BareLoop(n, [](CDataset& s) { s.ValueA = 20.0 * std::log10(s.ValueA); }); }
void BareDbToMa(CTouchstone& n) { BareLoop(n, [](CDataset& s) { s.ValueA = std::pow(10.0, 0.05 * s.ValueA); }); }
void BareRiToMa(CTouchstone& n) {
  BareLoop(n, [](CDataset& s) {
    const double re = s.ValueA, im = s.ValueB;
    s.ValueA = std::sqrt(re * re + im * im);
    const double a = std::atan(im / re) * 180.0 * (1.0 / kPi);
    s.ValueB = re > 0 ? a : im > 0 ? a + 180.0 : a - 180.0;
  });
}

struct CConversion {
  const char* Name;
  int32_t From;
  std::function<void(CTouchstone&)> Convert, Bare;
};

const CConversion kConversions[] = {
    {"MA -> RI", kFormatMA, [](CTouchstone& n) { MaToRi(n); }, BareMaToRi},
    {"MA -> DB", kFormatMA, [](CTouchstone& n) { MaToDb(n); }, BareMaToDb},
    {"DB -> MA", kFormatDB, [](CTouchstone& n) { DbToMa(n); }, BareDbToMa},
    {"RI -> MA", kFormatRI, [](CTouchstone& n) { RiToMa(n); }, BareRiToMa},
};

double Seconds(Clock::time_point start, Clock::time_point stop) {
  return std::chrono::duration<double>(stop - start).count();
}

// Fastest of `rounds` alternating timings of `a` and `b`, each on a fresh
// copy of `source` made outside the timing.
std::pair<double, double> Alternate(const CTouchstone& source, int rounds,
                                    const std::function<void(CTouchstone&)>& a,
                                    const std::function<void(CTouchstone&)>& b) {
  double bestA = 1e300, bestB = 1e300;
  for (int round = 0; round < rounds; ++round) {
    CTouchstone first = source, second = source;
    auto start = Clock::now();
    a(first);
    bestA = std::min(bestA, Seconds(start, Clock::now()));
    start = Clock::now();
    b(second);
    bestB = std::min(bestB, Seconds(start, Clock::now()));
    benchmark::DoNotOptimize(first.Traces[0].data());
    benchmark::DoNotOptimize(second.Traces[0].data());
  }
  return {bestA, bestB};
}

// What the window does after a conversion with every trace shown.
void RefreshAndDraw(const CTouchstone& network) {
  static CRasterImage imageA, imageB;
  const std::vector<uint8_t> marks(network.Traces.size(), 1);
  CGraphConf a, b;
  ScaleToSelection(network, marks, a, b);
  DrawGraphs(network, marks, a, b, CNumberLocale{}, imageA, imageB);
  benchmark::DoNotOptimize(ComputeReadouts(network, marks, PositionToFrequency(a, 0)));
}

// ---- Save ------------------------------------------------------------------

// The yardstick of Save: every number of the file, 15 significant digits,
// a tab after each, into one string.
std::size_t BareToChars(const CTouchstone& network, std::string& out) {
  out.clear();
  char text[32];
  const auto put = [&](double value) {
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    out.append(text, result.ptr);
    out.push_back('\t');
  };
  for (std::size_t i = 0; i < network.Frequencies.size(); ++i) {
    put(network.Frequencies[i].Frequency);
    for (const CTrace& trace : network.Traces) {
      put(trace[i].ValueA);
      put(trace[i].ValueB);
    }
    out.back() = '\n';
  }
  return out.size();
}

void BM_Convert(benchmark::State& state) {
  const CConversion& c = kConversions[state.range(0)];
  for (auto _ : state) {
    state.PauseTiming();
    CTouchstone network = Network(c.From);
    state.ResumeTiming();
    c.Convert(network);
    benchmark::DoNotOptimize(network.Traces[0].data());
  }
  state.SetLabel(c.Name);
}
BENCHMARK(BM_Convert)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveToMemory(benchmark::State& state) {
  const CTouchstone& network = Network(kFormatDB);
  CStringBuffer buffer;
  buffer.Text.reserve(64 << 20);
  for (auto _ : state) {
    buffer.Text.clear();
    std::ostream out(&buffer);
    WriteTouchstone(network, out);
    benchmark::DoNotOptimize(buffer.Text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.Text.size()));
}
BENCHMARK(BM_SaveToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareToChars(benchmark::State& state) {
  const CTouchstone& network = Network(kFormatDB);
  std::string text;
  text.reserve(64 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(BareToChars(network, text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareToChars)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintSummary() {
  const std::size_t samples = SampleCount(Network(kFormatMA));
  std::printf("\nConversions over %zu samples, fastest of 7 alternating rounds (target: at most 1.5):\n",
              samples);
  for (const CConversion& c : kConversions) {
    const auto [convert, bare] = Alternate(Network(c.From), 7, c.Convert, c.Bare);
    const auto [click, unused] = Alternate(Network(c.From), 3, [&](CTouchstone& n) {
      c.Convert(n);
      RefreshAndDraw(n);
    }, [](CTouchstone&) {});
    (void)unused;
    std::printf("  %-9s %7.1f ms  bare %7.1f ms  ratio %.2f  %5.1f ns/sample   whole click %7.1f ms\n",
                c.Name, convert * 1e3, bare * 1e3, convert / bare, convert * 1e9 / double(samples),
                click * 1e3);
  }

  const CTouchstone& network = Network(kFormatDB);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelvora-bench-save";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "network.s4p").string();
  double memory = 1e300, file = 1e300, bare = 1e300;
  std::size_t bytes = 0;
  CStringBuffer buffer;
  buffer.Text.reserve(64 << 20);
  std::string bareText;
  bareText.reserve(64 << 20);
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    buffer.Text.clear();
    std::ostream out(&buffer);
    WriteTouchstone(network, out);
    memory = std::min(memory, Seconds(start, Clock::now()));
    bytes = buffer.Text.size();
    start = Clock::now();
    if (SaveTouchstoneFile(network, path).Status != WriteStatus::kWritten) std::abort();
    file = std::min(file, Seconds(start, Clock::now()));
    start = Clock::now();
    benchmark::DoNotOptimize(BareToChars(network, bareText));
    bare = std::min(bare, Seconds(start, Clock::now()));
  }
  std::filesystem::remove_all(folder);
  std::printf("\nSave of the DB network (%.1f MB), fastest of 5 alternating rounds (target: at most 2):\n",
              double(bytes) / 1e6);
  std::printf("  to memory %7.1f ms   ratio %.2f\n", memory * 1e3, memory / bare);
  std::printf("  to a file %7.1f ms   ratio %.2f   (temporary file, fsync, rename)\n", file * 1e3,
              file / bare);
  std::printf("  bare to_chars pass %7.1f ms\n", bare * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Network(kFormatMA);  // read the file outside the timings
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
