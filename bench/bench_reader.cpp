// SPDX-License-Identifier: GPL-3.0-or-later
// Reader speed and memory on simulator-sized files.
//
// For each generated file the reader is timed against a bare pass that only
// splits the same bytes into tokens and converts every number with
// std::from_chars; the summary at the end prints the ratio of the two times
// (target: at most 1.5) and the bytes the loaded network keeps per sample,
// frequency list included (target: at most 20).
//
// Then, on the 16-port file: the speed of the same data written as
// Touchstone 2.0 against 1.x (target: at most 1.1 times the time), the cost
// of progress reports that go somewhere, and the peak resident memory of a
// whole load from disk in a child process against the network's own bytes
// (target: at most 64 MiB more).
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

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchFiles.h"
#include "bench/BenchSupport.h"
#include "touchstone/Reader.h"
#include "touchstone/TouchstoneFile.h"

namespace {

// The same network as GenerateFile writes, as a Touchstone 2.0 file: the
// 2.0 keywords around the very same records.
std::string Version2Of(const CFileShape& shape, const std::string& version1) {
  const std::string optionLine = "# GHz S MA R 50\n";
  const std::size_t records = version1.find(optionLine) + optionLine.size();
  std::string out = version1.substr(0, records - optionLine.size());
  out += "[Version] 2.0\n" + optionLine + "[Number of Ports] " + std::to_string(shape.Ports) +
         "\n[Two-Port Data Order] 21_12\n[Number of Frequencies] " + std::to_string(shape.Points) +
         "\n[Network Data]\n";
  out.append(version1, records);
  out += "[End]\n";
  return out;
}

class CNullSink : public CReaderSink {
 public:
  void OnOptionKeyword(OptionKeyword) override {}
  void OnUnknownOptionToken() override {}
  void OnReference(double) override {}
};

// Progress that goes somewhere, as in the window: a call through to an
// object that keeps the figure.
class CProgressSink final : public CNullSink {
 public:
  uint64_t Last = 0;
  bool OnProgress(uint64_t bytesRead) override {
    benchmark::DoNotOptimize(Last = bytesRead);
    return true;
  }
};

// One load into a fresh network, as the window does it.
CTouchstone ReadOnce(const std::string& bytes, CReadResult& result, CReaderSink* sink = nullptr) {
  CTouchstone network;
  CReaderState readerState;
  CNullSink nullSink;
  readerState.BeginLoad();
  result = ReadTouchstone(bytes, network, readerState, sink != nullptr ? *sink : nullSink);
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

// Fastest of `rounds` alternating loads of two inputs (or of one input with
// two sinks): the ratio of the second time to the first.
double AlternatingRatio(const std::string& first, const std::string& second, CReaderSink* secondSink, int rounds) {
  using Clock = std::chrono::steady_clock;
  double best[2] = {1e300, 1e300};
  for (int round = 0; round < rounds; ++round) {
    for (int which = 0; which < 2; ++which) {
      CReadResult result;
      const auto start = Clock::now();
      const CTouchstone network = ReadOnce(which == 0 ? first : second, result, which == 0 ? nullptr : secondSink);
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (result.Status != ReadStatus::kComplete) std::printf("  load failed: %s\n", result.Message.c_str());
      best[which] = std::min(best[which], seconds);
    }
  }
  std::printf("  fastest: %.1f ms and %.1f ms\n", best[0] * 1e3, best[1] * 1e3);
  return best[1] / best[0];
}

// Loads `path` in a child process, the whole way the window does (file read
// in chunks) or, with `wholeFirst`, by copying the whole file into memory
// first; prints the peak resident memory over the idle process.
void PrintPeakMemory(const std::string& path, bool wholeFirst) {
  int channel[2];
  if (::pipe(channel) != 0) return;
  const pid_t child = ::fork();
  if (child == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts at the present size
    const long idle = StatusKiB("VmRSS:");
    CTouchstone network;
    CReaderState state;
    CNullSink sink;
    state.BeginLoad();
    CReadResult result;
    if (wholeFirst) {
      std::string bytes, reason;
      ReadFileBytes(path, bytes, reason);
      result = ReadTouchstone(bytes, network, state, sink);
    } else {
      CTouchstoneFile file;
      std::string reason;
      file.Open(path, reason);
      result = file.Read(network, state, sink);
    }
    const long peak = StatusKiB("VmHWM:");
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%ld %ld %zu %d", idle, peak, network.BytesKept(),
                                     static_cast<int>(result.Status));
    (void)!::write(channel[1], line, static_cast<std::size_t>(length));
    ::_exit(0);
  }
  ::close(channel[1]);
  char line[256] = {};
  (void)!::read(channel[0], line, sizeof line - 1);
  ::close(channel[0]);
  ::waitpid(child, nullptr, 0);
  long idle = 0, peak = 0;
  std::size_t kept = 0;
  int status = -1;
  std::sscanf(line, "%ld %ld %zu %d", &idle, &peak, &kept, &status);
  const double overMiB = static_cast<double>(peak - idle) / 1024.0;
  const double networkMiB = static_cast<double>(kept) / (1024.0 * 1024.0);
  std::printf("  %-34s peak over idle %7.1f MiB, network %6.1f MiB, extra %6.1f MiB%s\n",
              wholeFirst ? "whole file in memory, then parsed:" : "read in chunks (the program):", overMiB,
              networkMiB, overMiB - networkMiB, status == 0 ? "" : "  (load failed)");
}

void PrintVersion2AndMemory() {
  const CFileShape& shape = kFiles[2];
  const std::string& v1 = FileBytes(2);
  const std::string v2 = Version2Of(shape, v1);
  std::printf("\nTouchstone 2.0 against 1.x, the same 16-port data (%.1f MB), fastest of 7 alternating rounds:\n",
              static_cast<double>(v2.size()) / 1e6);
  std::printf("  time ratio 2.0 / 1.x %.3f (target: at most 1.1)\n", AlternatingRatio(v1, v2, nullptr, 7));

  std::printf("\nProgress reports that go somewhere against none taken, 16-port file:\n");
  CProgressSink progress;
  std::printf("  time ratio %.3f (target: at most 1.02)\n", AlternatingRatio(v1, v1, &progress, 7));

  const std::string path = "/tmp/quelvora-bench-16port.s16p";
  std::ofstream(path, std::ios::binary) << v1;
  std::printf("\nPeak resident memory of a whole load of the 16-port file (%.1f MB) in a child process:\n",
              static_cast<double>(v1.size()) / 1e6);
  PrintPeakMemory(path, false);
  PrintPeakMemory(path, true);
  std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nReader against a bare from_chars pass, fastest of 9 alternating rounds.\n"
              "Targets: time ratio at most 1.5, at most 20 bytes kept per sample.\n");
  PrintRatios("Fresh memory for every load, as in the program (page faults included):");
  PrintVersion2AndMemory();
  // The same with freed memory kept by the allocator, so that the figures
  // show the parsing alone, without the cost of the operating system handing
  // out fresh pages (large in some virtual machines).
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  PrintRatios("Memory reused between loads (parsing and storing only):");
  benchmark::Shutdown();
  return 0;
}
