// SPDX-License-Identifier: GPL-3.0-or-later
// Step response of a 1-port of 100,001 points (0 Hz to 100 GHz in 1 MHz
// steps: M = 100,000, P = 2^20), Kaiser window, beta 6. Prints, each the
// fastest of several runs:
//
//   - the whole step (samples from the network's RI form, grid check, DC
//     value, window, FFT, running sum) against the inverse FFT of P points
//     alone, FFTW's plan already made: target at most 3 times;
//   - against scikit-rf's Network.step_response on the same data with the
//     same window and length, timed inside Python: target at least 5 times
//     faster;
//   - whole processes: quelvora --time-domain step (start, read the .s1p,
//     transform, write the rows up to 1 ns) against python3 reading the same
//     file with scikit-rf and calling step_response.
//
// The Python half is skipped when python3 cannot import skrf (Debian:
// python3-scikit-rf).
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "timedomain/Fft.h"
#include "timedomain/TimeDomain.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kPoints = 100001;
constexpr std::size_t kP = std::size_t{1} << 20;

// S11 of two reflections, 0.3 at 1 ns and 0.1 at 3 ns: at point i (i MHz).
std::complex<double> Sample(std::size_t i) {
  const double f = 1e6 * static_cast<double>(i), w = 2 * std::numbers::pi * f;
  return 0.3 * std::polar(1.0, -w * 1e-9) + 0.1 * std::polar(1.0, -w * 3e-9);
}

// The same samples in numpy, and step_response timed inside Python.
constexpr const char* kPythonInProcess = R"(import time, numpy, skrf
f = numpy.arange(100001) * 1e6
s = 0.3 * numpy.exp(-2j * numpy.pi * f * 1e-9) + 0.1 * numpy.exp(-2j * numpy.pi * f * 3e-9)
network = skrf.Network(frequency=skrf.Frequency.from_f(f, unit="hz"), s=s.reshape(-1, 1, 1), z0=50)
best = 1e300
for i in range(5):
    start = time.perf_counter()
    t, y = network.step_response(window=("kaiser", 6), n=2 ** 20)
    best = min(best, time.perf_counter() - start)
print(best)
)";

constexpr const char* kPythonWhole = R"(import sys, skrf
network = skrf.Network(sys.argv[1])
t, y = network.step_response(window=("kaiser", 6), n=2 ** 20)
)";

void Report(const char* what, double seconds) {
  if (seconds < 0) std::printf("  %-58s failed\n", what);
  else std::printf("  %-58s %8.2f ms\n", what, seconds * 1e3);
}

CTouchstone MakeNetwork() {
  CTouchstone network;
  network.FrequencyUnit = kUnitHz;
  network.DataFormat = kFormatRI;
  network.Reference = 50;
  network.Frequencies.resize(kPoints);
  network.Traces.assign(1, CTrace(kPoints));
  for (std::size_t i = 0; i < kPoints; ++i) {
    network.Frequencies[i].Frequency = 1e6 * static_cast<double>(i);
    const std::complex<double> x = Sample(i);
    network.Traces[0][i] = {x.real(), x.imag()};
  }
  return network;
}

}  // namespace

int main() {
  const CTouchstone network = MakeNetwork();
  CTimeDomainSettings settings;
  settings.Response = TimeDomainResponse::kStep;
  CTimeDomainResult result = TransformTrace(network, 0, settings);  // the plan is made here
  if (result.Curve.Values.size() != kP / 2) {
    std::printf("bench_timedomain: unexpected length %zu\n", result.Curve.Values.size());
    return 1;
  }

  CFftBuffer<std::complex<double>> spectrum = AllocateComplex(kP / 2 + 1), work = AllocateComplex(kP / 2 + 1);
  CFftBuffer<double> h = AllocateReal(kP);
  for (std::size_t k = 0; k <= kP / 2; ++k) spectrum[k] = k < kPoints ? Sample(k) / double(kP) : 0.0;
  std::printf("Step response of a 1-port, %zu points, P = 2^20, Kaiser beta 6; fastest of 20 runs:\n", kPoints);
  // The FFT works in its input, so each run gets a fresh copy; the copy is
  // timed apart and taken off.
  const double copy = Fastest(20, [&] {
    std::copy(spectrum.get(), spectrum.get() + kP / 2 + 1, work.get());
    return work[1] == spectrum[1];
  });
  const double withCopy = Fastest(20, [&] {
    std::copy(spectrum.get(), spectrum.get() + kP / 2 + 1, work.get());
    InverseRealFft(work.get(), h.get(), kP);
    return std::isfinite(h[0]);
  });
  const double fft = std::max(1e-9, withCopy - copy);
  const double step = Fastest(20, [&] {
    result = TransformTrace(network, 0, settings);
    return !result.Refused();
  });
  Report("inverse FFT of 2^20 points alone (FFTW, plan made)", fft);
  Report("step response, whole (TransformTrace)", step);
  std::printf("  step / FFT alone: %.2f (target <= 3)\n", step / fft);

#ifdef QUELVORA_BINARY
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelvora-bench-timedomain";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "oneport.s1p").string(), csv = (folder / "step.csv").string();
  {
    std::ofstream out(file, std::ios::binary);
    out << "# Hz S RI R 50\n";
    char line[128];
    for (std::size_t i = 0; i < kPoints; ++i) {
      const CDataset& x = network.Traces[0][i];
      out.write(line, std::snprintf(line, sizeof line, "%.0f %.17g %.17g\n", network.Frequencies[i].Frequency,
                                    x.ValueA, x.ValueB));
    }
  }
  const double wholeOurs = Fastest(5, [&] {
    return Spawn({QUELVORA_BINARY, "--time-domain", "step", "--time-max", "1", "--export-csv", csv, file}) == 0;
  });
  Report("quelvora --time-domain step, whole process (rows to 1 ns)", wholeOurs);
#else
  const double wholeOurs = -1;
  const std::string file;
#endif

  std::string python;
  for (const char* candidate : {"/usr/bin/python3", "python3"})
    if (python.empty() && Spawn({candidate, "-c", "import skrf"}) == 0) python = candidate;
  if (python.empty()) {
    std::printf("  scikit-rf: skipped (python3 with skrf not found; Debian: apt-get install python3-scikit-rf)\n");
    return 0;
  }
  const std::filesystem::path answer = std::filesystem::temp_directory_path() / "quelvora-bench-skrf.txt";
  double skrf = -1;
  if (Spawn({python, "-c", kPythonInProcess}, answer.c_str()) == 0) {
    std::ifstream in(answer);
    in >> skrf;
  }
  Report("scikit-rf step_response, same data and window, in Python", skrf);
  if (skrf > 0) std::printf("  speed-up over scikit-rf: %.1f times (target >= 5)\n", skrf / step);
  if (!file.empty()) {
    const double wholePython = Fastest(3, [&] { return Spawn({python, "-c", kPythonWhole, file}) == 0; });
    Report("python3 scikit-rf: read the .s1p, step_response, whole process", wholePython);
    if (wholePython > 0 && wholeOurs > 0)
      std::printf("  whole-process speed-up over scikit-rf: %.1f times\n", wholePython / wholeOurs);
  }
  return 0;
}
