// Reader speed and memory on simulator-sized files.
//
// For each generated file the reader is timed against a bare pass that only
// splits the same bytes into tokens and converts every number with
// std::from_chars; the summary at the end prints the ratio of the two times
// (target: at most 1.5) and the bytes the loaded network keeps per sample,
// frequency list included (target: at most 20).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "touchstone/Reader.h"

namespace {

class CNullSink : public CReaderSink {
 public:
  void OnOptionKeyword(OptionKeyword) override {}
  void OnUnknownOptionToken() override {}
  void OnReference(double) override {}
};

// One load into a fresh network, as the window does it.
CTouchstone ReadOnce(const std::string& bytes, CReadResult& result) {
  CTouchstone network;
  CReaderState readerState;
  CNullSink sink;
  readerState.BeginLoad();
  result = ReadTouchstone(bytes, network, readerState, sink);
  return network;
}

// The yardstick: split at blanks, tabs and line ends, skip '!' and '#'
// lines, convert every token with std::from_chars.
double BareFromChars(const std::string& bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  double sum = 0;
  while (p != end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (lineEnd == nullptr) lineEnd = end;
    if (*p != '!' && *p != '#') {
      while (p != lineEnd) {
        while (p != lineEnd && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
        if (p == lineEnd) break;
        const char* tokenEnd = p;
        while (tokenEnd != lineEnd && *tokenEnd != ' ' && *tokenEnd != '\t' && *tokenEnd != '\r') ++tokenEnd;
        double value = 0;
        std::from_chars(p, tokenEnd, value);
        sum += value;
        p = tokenEnd;
      }
    }
    p = lineEnd == end ? end : lineEnd + 1;
  }
  return sum;
}

void BM_ReadTouchstone(benchmark::State& state) {
  const CFileShape& shape = kFiles[state.range(0)];
  const std::string& bytes = FileBytes(static_cast<int>(state.range(0)));
  std::size_t kept = 0;
  std::size_t samples = 0;
  for (auto _ : state) {
    CReadResult result;
    const CTouchstone network = ReadOnce(bytes, result);
    if (result.Status != ReadStatus::kComplete) state.SkipWithError(result.Message.c_str());
    kept = network.BytesKept();
    samples = 0;
    for (const CTrace& trace : network.Traces) samples += trace.size();
    benchmark::DoNotOptimize(network.Traces.data());
  }
  state.SetLabel(shape.Name);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["bytes_per_sample"] = samples ? static_cast<double>(kept) / static_cast<double>(samples) : 0;
}

void BM_BareFromChars(benchmark::State& state) {
  const CFileShape& shape = kFiles[state.range(0)];
  const std::string& bytes = FileBytes(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(BareFromChars(bytes));
  state.SetLabel(shape.Name);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_ReadTouchstone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFromChars)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The ratio of the two passes, measured in alternating rounds so that a
// change of machine load hits both alike; the fastest round of each counts.
struct CRatio {
  double ReaderSeconds = 1e300;
  double BareSeconds = 1e300;
  double BytesPerSample = 0;
};

CRatio MeasureRatio(const std::string& bytes, int rounds) {
  using Clock = std::chrono::steady_clock;
  CRatio ratio;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    CReadResult result;
    const CTouchstone network = ReadOnce(bytes, result);
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(BareFromChars(bytes));
    const auto stop = Clock::now();
    ratio.ReaderSeconds = std::min(ratio.ReaderSeconds, std::chrono::duration<double>(middle - start).count());
    ratio.BareSeconds = std::min(ratio.BareSeconds, std::chrono::duration<double>(stop - middle).count());
    std::size_t samples = 0;
    for (const CTrace& trace : network.Traces) samples += trace.size();
    ratio.BytesPerSample = static_cast<double>(network.BytesKept()) / static_cast<double>(samples);
  }
  return ratio;
}

void PrintRatios(const char* title) {
  std::printf("\n%s\n", title);
  for (int i = 0; i < 3; ++i) {
    const std::string& bytes = FileBytes(i);
    const CRatio ratio = MeasureRatio(bytes, 9);
    std::printf("  %-14s %6.1f MB  reader %7.1f ms  bare %7.1f ms  ratio %.2f  bytes/sample %.2f\n",
                kFiles[i].Name, static_cast<double>(bytes.size()) / 1e6, ratio.ReaderSeconds * 1e3,
                ratio.BareSeconds * 1e3, ratio.ReaderSeconds / ratio.BareSeconds, ratio.BytesPerSample);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nReader against a bare from_chars pass, fastest of 9 alternating rounds.\n"
              "Targets: time ratio at most 1.5, at most 20 bytes kept per sample.\n");
  PrintRatios("Fresh memory for every load, as in the program (page faults included):");
  // The same with freed memory kept by the allocator, so that the figures
  // show the parsing alone, without the cost of the operating system handing
  // out fresh pages (large in some virtual machines).
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  PrintRatios("Memory reused between loads (parsing and storing only):");
  benchmark::Shutdown();
  return 0;
}
