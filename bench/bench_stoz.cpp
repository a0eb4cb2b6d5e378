// SPDX-License-Identifier: GPL-3.0-or-later
// S to Z speed on simulator-sized networks:
//   16 ports x 10,001 points and 4 ports x 100,001 points,
// RI samples in, the whole ConvertSToZ timed (result buffer, inversion of
// I - S by Gauss-Jordan with partial pivoting at every point, products,
// copy back), once on one thread and once on all cores. The MA runs add the
// conversion into RI that a file in MA form needs first.
//
// Targets: at most 0.29 s and 0.089 s, what a batched LAPACK route
// (numpy.linalg.inv, z = R inv(I - S) (I + S)) takes for the same networks.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "netmath/Formats.h"
#include "netmath/SToZ.h"

namespace {

struct CShape {
  int Ports;
  int Points;
  double TargetSeconds;
};

const CShape kShapes[] = {{16, 10001, 0.29}, {4, 100001, 0.089}};

// Random reflections and transmissions below 0.9 in magnitude (fixed seed),
// so I - S is never singular.
CTouchstone MakeNetwork(const CShape& shape, int32_t format) {
  std::mt19937_64 random(77);
  std::uniform_real_distribution<double> part(-0.6 / shape.Ports, 0.6 / shape.Ports);
  CTouchstone network;
  network.Reference = 50;
  network.DataFormat = kFormatRI;
  network.Frequencies.resize(static_cast<std::size_t>(shape.Points));
  for (int i = 0; i < shape.Points; ++i) network.Frequencies[static_cast<std::size_t>(i)].Frequency = 1 + i;
  network.Traces.assign(static_cast<std::size_t>(shape.Ports * shape.Ports), CTrace(network.Frequencies.size()));
  for (CTrace& trace : network.Traces)
    for (CDataset& sample : trace) sample = {part(random), part(random)};
  ConvertFormat(network, format);
  return network;
}

const CTouchstone& Network(int shape, int32_t format) {
  static std::map<std::pair<int, int32_t>, CTouchstone> networks;
  auto found = networks.find({shape, format});
  if (found == networks.end())
    found = networks.emplace(std::pair{shape, format}, MakeNetwork(kShapes[shape], format)).first;
  return found->second;
}

// Arguments: shape index, threads (0: all cores), format.
void SToZ(benchmark::State& state) {
  const int shape = static_cast<int>(state.range(0));
  const auto format = static_cast<int32_t>(state.range(2));
  const CTouchstone& source = Network(shape, format);
  SetSToZThreads(static_cast<unsigned>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    CTouchstone network = source;
    state.ResumeTiming();
    const CConversionResult result = ConvertSToZ(network);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(network.Traces.front().data());
    state.PauseTiming();
    network = CTouchstone();
    state.ResumeTiming();
  }
  SetSToZThreads(0);
  state.SetLabel(std::to_string(kShapes[shape].Ports) + " ports x " +
                 std::to_string(kShapes[shape].Points) + (format == kFormatMA ? ", MA" : ", RI") +
                 (state.range(1) == 1 ? ", 1 thread" : ", all cores"));
}

BENCHMARK(SToZ)
    ->ArgsProduct({{0, 1}, {1, 0}, {kFormatRI, kFormatMA}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nS to Z, RI in, on %u cores:\n", std::thread::hardware_concurrency());
  for (int shape = 0; shape < 2; ++shape) {
    const std::string name = "SToZ/" + std::to_string(shape) + "/0/" + std::to_string(kFormatRI) + "/";
    const auto found = reporter.Seconds.lower_bound(name);
    if (found == reporter.Seconds.end() || found->first.rfind(name, 0) != 0) continue;
    std::printf("  %2d ports x %6d points: %.3f s   (target <= %.3f s)\n", kShapes[shape].Ports,
                kShapes[shape].Points, found->second, kShapes[shape].TargetSeconds);
  }
  benchmark::Shutdown();
  return 0;
}
