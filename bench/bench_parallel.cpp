// SPDX-License-Identifier: GPL-3.0-or-later
// Big files on every core: the reader on one thread and on two, in process
// and as a whole `quelvora --info` run, the peak memory of a big load, the
// CSV export and Save of a 60 MB 4-port network, and the redraw after a cell
// click with all 1,024 cells of a 32-port file marked, and the load of the
// 4-port 100,001-point file that the analysis benchmarks write (in process
// from disk and as `quelvora --info`).
//
//   bench_parallel                 # everything (a few minutes)
//   bench_parallel reader save     # only the sections whose names contain a word:
//                                  # reader16 reader1 memory info1 info32 csv save redraw
//                                  # load4 info4
//
// The two cores of a shared virtual machine do not always give twice the
// speed, so every two-thread figure is printed beside the machine's own
// two-thread speed-up on a pure arithmetic loop, measured in the same run,
// and as a share of it. Targets: the reader in process at least 85 % of the
// machine's speed-up, `quelvora --info`, CSV export and Save at least 80 %.
// Beside them: the bare
// std::from_chars pass over the same bytes on one thread (the one-thread
// limit of any reader) and the memory bandwidth of a memcpy loop.
//
// The files are generated at run time (in /tmp, removed at the end):
//   1-port 10,000,000 points, about 440 MB;
//   32-port 10,001 points, about 380 MB;
//   16-port 10,001 points, about 110 MB (in memory only);
//   4-port 100,001 points of a coupler-like network, 47.8 MB, written by
//   the program's own writer.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/BenchProcess.h"
#include "bench/BenchSupport.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "netmath/TraceTable.h"
#include "touchstone/Load.h"
#include "touchstone/Reader.h"
#include "touchstone/TouchstoneFile.h"
#include "touchstone/Writer.h"
#include "workers/Workers.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class CNullSink : public CReaderSink {
 public:
  void OnOptionKeyword(OptionKeyword) override {}
  void OnUnknownOptionToken() override {}
  void OnReference(double) override {}
};

// ---- The machine -------------------------------------------------------------

// A chain of dependent multiply-adds: pure arithmetic, no memory traffic.
double ArithmeticLoop(long steps) {
  double x = 1.0;
  for (long i = 0; i < steps; ++i) x = x * 0.999999 + 1e-7;
  return x;
}

// The speed-up of the same arithmetic split over two threads, fastest of
// `rounds` alternating rounds of about 0.2 s each.
double MachineTwoThreadSpeedUp(int rounds) {
  constexpr long kSteps = 200'000'000;
  double one = 1e300, two = 1e300;
  std::atomic<double> sink{0};
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    sink = ArithmeticLoop(kSteps);
    one = std::min(one, Seconds(start));
    start = Clock::now();
    std::thread helper([&] { sink = ArithmeticLoop(kSteps / 2); });
    sink = ArithmeticLoop(kSteps / 2);
    helper.join();
    two = std::min(two, Seconds(start));
  }
  return one / two;
}

// GB/s of a memcpy of 256 MiB between buffers already touched.
double MemcpyBandwidth() {
  const std::size_t bytes = std::size_t{256} << 20;
  std::vector<char> from(bytes, 1), to(bytes, 2);
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    best = std::min(best, Seconds(start));
    from[static_cast<std::size_t>(round)] = to[bytes - 1 - static_cast<std::size_t>(round)];
  }
  return static_cast<double>(bytes) / best / 1e9;
}

// The yardstick: every token converted with std::from_chars, one thread.
double BareFromChars(const std::string& bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  double sum = 0;
  while (p != end) {
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    const char* tokenEnd = p;
    while (tokenEnd != end && *tokenEnd != ' ' && *tokenEnd != '\t' && *tokenEnd != '\r' && *tokenEnd != '\n') ++tokenEnd;
    if (p != tokenEnd && *p != '!' && *p != '#') {
      double value = 0;
      std::from_chars(p, tokenEnd, value);
      sum += value;
    }
    p = tokenEnd;
  }
  return sum;
}

// ---- The reader in process -------------------------------------------------

double ReadSeconds(const std::string& bytes, unsigned threads) {
  SetWorkerThreadCount(threads);
  const auto start = Clock::now();
  CTouchstone network;
  CReaderState state;
  CNullSink sink;
  state.BeginLoad();
  const CReadResult result = ReadTouchstone(bytes, network, state, sink);
  const double seconds = Seconds(start);
  SetWorkerThreadCount(0);
  if (result.Status != ReadStatus::kComplete) std::printf("  load failed: %s\n", result.Message.c_str());
  return seconds;
}

void PrintReaderInProcess(const char* name, const std::string& bytes, double machine) {
  double one = 1e300, two = 1e300, bare = 1e300;
  for (int round = 0; round < 3; ++round) {
    one = std::min(one, ReadSeconds(bytes, 1));
    two = std::min(two, ReadSeconds(bytes, 2));
    const auto start = Clock::now();
    volatile double sum = BareFromChars(bytes);
    (void)sum;
    bare = std::min(bare, Seconds(start));
  }
  const double speedUp = one / two;
  std::printf("  %-22s %6.1f MB  1 thread %7.1f ms  2 threads %7.1f ms  speed-up %.2f = %3.0f %% of the machine's %.2f"
              "  (from_chars alone, 1 thread: %7.1f ms)\n",
              name, static_cast<double>(bytes.size()) / 1e6, one * 1e3, two * 1e3, speedUp, 100 * speedUp / machine,
              machine, bare * 1e3);
}

// ---- The 4-port 100,001-point file -----------------------------------------

// The coupler-like MA network of the analysis benchmarks (bench_analysis),
// 1 to 20 GHz, written by the program's writer: 47.8 MB, 100,001 records of
// four lines, numbers of up to 15 significant digits.
std::size_t WriteFourPortFile(const std::string& path) {
  constexpr int kPorts = 4, kPoints = 100001;
  const CTouchstone n = MakeCouplerNetwork(kPorts, kPoints);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  WriteTouchstone(n, file);
  return static_cast<std::size_t>(file.tellp());
}

// LoadTouchstoneFile (the file read in chunks, as the command line and the
// compared files read it) on 1 and 2 threads, fastest of 5 alternating rounds.
void PrintLoadFromDisk(const char* name, const std::string& path, double machine) {
  double best[2] = {1e300, 1e300};
  for (int round = 0; round < 5; ++round) {
    for (unsigned threads = 1; threads <= 2; ++threads) {
      SetWorkerThreadCount(threads);
      const auto start = Clock::now();
      {
        CTouchstone network;
        if (LoadTouchstoneFile(path, network).Status != LoadStatus::kLoaded) std::printf("  load failed\n");
      }
      best[threads - 1] = std::min(best[threads - 1], Seconds(start));
    }
  }
  SetWorkerThreadCount(0);
  const double speedUp = best[0] / best[1];
  std::printf("  %-22s 1 thread %7.1f ms  2 threads %7.1f ms  speed-up %.2f = %3.0f %% of the machine's %.2f"
              "  (network freed included)\n",
              name, best[0] * 1e3, best[1] * 1e3, speedUp, 100 * speedUp / machine, machine);
}

// ---- Peak memory of a load from disk ----------------------------------------

// Loads `path` in a child process with `threads` threads; prints the peak
// resident memory over the idle process against the network's samples and
// frequencies (their sizes) and what the lists hold (their capacities).
void PrintPeakMemory(const std::string& path, unsigned threads) {
  int channel[2];
  if (::pipe(channel) != 0) return;
  const pid_t child = ::fork();
  if (child == 0) {
    SetWorkerThreadCount(threads);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts at the present size
    const long idle = StatusKiB("VmRSS:");
    CTouchstone network;
    CReaderState state;
    CNullSink sink;
    state.BeginLoad();
    CTouchstoneFile file;
    std::string reason;
    file.Open(path, reason);
    const CReadResult result = file.Read(network, state, sink);
    const long peak = StatusKiB("VmHWM:");
    std::size_t used = network.Frequencies.size() * sizeof(CFrequency);
    for (const CTrace& trace : network.Traces) used += trace.size() * sizeof(CDataset);
    char line[256];
    const int length = std::snprintf(line, sizeof line, "%ld %ld %zu %zu %d", idle, peak, used, network.BytesKept(),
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
  std::size_t used = 0, kept = 0;
  int status = -1;
  std::sscanf(line, "%ld %ld %zu %zu %d", &idle, &peak, &used, &kept, &status);
  const double overMiB = static_cast<double>(peak - idle) / 1024.0;
  const double networkMiB = static_cast<double>(used) / (1024.0 * 1024.0);
  std::printf("  %u thread%s: peak over idle %7.1f MiB, network %6.1f MiB (lists hold %6.1f MiB), extra %5.1f MiB%s\n",
              threads, threads == 1 ? " " : "s", overMiB, networkMiB, static_cast<double>(kept) / (1024.0 * 1024.0),
              overMiB - networkMiB, status == 0 ? "" : "  (load failed)");
}

// ---- quelvora --info, whole process ------------------------------------------

#ifdef QUELVORA_BINARY
void PrintInfoRun(const char* name, const std::string& path, double machine, int rounds = 3) {
  double best[2] = {1e300, 1e300};
  for (int round = 0; round < rounds; ++round) {
    for (int which = 0; which < 2; ++which) {
      const auto start = Clock::now();
      const int status = Spawn({QUELVORA_BINARY, "--info", "--threads", which == 0 ? "1" : "2", path});
      if (status != 0) std::printf("  quelvora --info ended with %d\n", status);
      best[which] = std::min(best[which], Seconds(start));
    }
  }
  const double speedUp = best[0] / best[1];
  std::printf("  %-22s --threads 1 %7.1f ms  --threads 2 %7.1f ms  speed-up %.2f = %3.0f %% of the machine's %.2f\n",
              name, best[0] * 1e3, best[1] * 1e3, speedUp, 100 * speedUp / machine, machine);
}
#endif

// ---- Writers: CSV export and Save --------------------------------------------

// Times `write` (into memory) on 1 and 2 threads, fastest of 3 alternating rounds.
void PrintWriterRun(const char* name, const std::function<void(std::ostream&)>& write, double machine) {
  CStringBuffer buffer;
  buffer.Text.reserve(std::size_t{160} << 20);
  double best[2] = {1e300, 1e300};
  for (int round = 0; round < 3; ++round) {
    for (unsigned threads = 1; threads <= 2; ++threads) {
      SetWorkerThreadCount(threads);
      buffer.Text.clear();
      std::ostream out(&buffer);
      const auto start = Clock::now();
      write(out);
      best[threads - 1] = std::min(best[threads - 1], Seconds(start));
    }
  }
  SetWorkerThreadCount(0);
  const double speedUp = best[0] / best[1];
  std::printf("  %-22s %6.1f MB  1 thread %7.1f ms  2 threads %7.1f ms  speed-up %.2f = %3.0f %% of the machine's %.2f\n",
              name, static_cast<double>(buffer.Text.size()) / 1e6, best[0] * 1e3, best[1] * 1e3, speedUp,
              100 * speedUp / machine, machine);
}

CTouchstone LoadNetworkOf(const std::string& bytes) {
  CTouchstone network;
  if (LoadNetwork(bytes, network).Status != ReadStatus::kComplete) std::printf("  load failed\n");
  return network;
}

// ---- A cell click with every cell of a 32-port file marked -------------------

// DrawGraphs of all 1,024 traces, as the window redraws both graphs after a
// click on a cell; fastest of 3, on one thread and on two.
void PrintRedraw(const CTouchstone& network) {
  const std::vector<uint8_t> marks(network.Traces.size(), 1);
  CGraphConf a, b;
  ScaleToSelection(network, marks, a, b);
  const CNumberLocale locale;
  for (unsigned threads = 1; threads <= 2; ++threads) {
    SetWorkerThreadCount(threads);
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
      CRasterImage imageA, imageB;
      const auto start = Clock::now();
      DrawGraphs(network, marks, a, b, locale, imageA, imageB);
      best = std::min(best, Seconds(start));
    }
    std::printf("  %u thread%s: both graphs redrawn in %6.1f ms (target: well under a second)\n", threads,
                threads == 1 ? " " : "s", best * 1e3);
  }
  SetWorkerThreadCount(0);
}

std::vector<std::string> filters;

// No words given: every section runs; else those whose name contains one.
bool Wanted(const char* section) {
  if (filters.empty()) return true;
  for (const std::string& word : filters)
    if (std::strstr(section, word.c_str()) != nullptr) return true;
  return false;
}

void PrintLoad() {
  std::ifstream load("/proc/loadavg");
  std::string one, five;
  load >> one >> five;
  std::printf("Load average now: %s (1 min), %s (5 min); figures taken on a busy machine are noisy.\n", one.c_str(),
              five.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) filters.emplace_back(argv[i]);
  std::printf("The machine: %u cores; memcpy %.1f GB/s.\n", std::thread::hardware_concurrency(), MemcpyBandwidth());
  PrintLoad();

  if (Wanted("reader16") || Wanted("reader1"))
    std::printf("\nThe reader in process, fastest of 3 alternating rounds (target: 85 %% of the machine's speed-up):\n");
  if (Wanted("reader16")) {
    const std::string sixteen = GenerateFile({"16port_10001", 16, 10001, true});
    PrintReaderInProcess("16-port 10,001 points", sixteen, MachineTwoThreadSpeedUp(3));
  }
  if (Wanted("reader1")) {
    const std::string one = GenerateFile({"1port_3000000", 1, 3'000'000, false});
    PrintReaderInProcess("1-port 3,000,000 points", one, MachineTwoThreadSpeedUp(3));
  }

  if (Wanted("csv") || Wanted("save")) {
    std::printf("\nWriters on the 4-port 100,001-point network (60 MB file), into memory, fastest of 3 alternating "
                "rounds (target: 80 %% of the machine's speed-up):\n");
    const CTouchstone network = LoadNetworkOf(FileBytes(1));
    if (Wanted("csv")) {
      const std::vector<uint8_t> marks(network.Traces.size(), 1);
      PrintWriterRun("CSV export, 16 traces", [&](std::ostream& out) { WriteTraceTable(network, marks, out); },
                     MachineTwoThreadSpeedUp(3));
    }
    if (Wanted("save"))
      PrintWriterRun("Save", [&](std::ostream& out) { WriteTouchstone(network, out); }, MachineTwoThreadSpeedUp(3));
  }

  const std::string onePortPath = "/tmp/quelvora-bench-1port-10M.s1p";
  const std::string thirtyTwoPath = "/tmp/quelvora-bench-32port.s32p";
  std::size_t onePortSize = 0;
  if (Wanted("memory") || Wanted("info1"))
    onePortSize = WriteGeneratedFile({"1port_10000000", 1, 10'000'000, false}, onePortPath);
  if (Wanted("memory")) {
    std::printf("\nPeak resident memory of a load of the 1-port 10,000,000-point file (%.1f MB) from disk, in a child "
                "process (target: extra at most 64 MiB):\n",
                static_cast<double>(onePortSize) / 1e6);
    PrintPeakMemory(onePortPath, 1);
    PrintPeakMemory(onePortPath, 2);
  }

  if (Wanted("redraw")) {
    std::printf("\nA cell click with all 1,024 cells of the 32-port 10,001-point file marked:\n");
    PrintRedraw(LoadNetworkOf(GenerateFile({"32port_10001", 32, 10001, true})));
  }

  const std::string fourPortPath = "/tmp/quelvora-bench-4port-100001.s4p";
  std::size_t fourPortSize = 0;
  if (Wanted("load4") || Wanted("info4")) fourPortSize = WriteFourPortFile(fourPortPath);
  if (Wanted("load4")) {
    std::printf("\nThe 4-port 100,001-point file (%.1f MB) loaded from disk in process (file in the page cache):\n",
                static_cast<double>(fourPortSize) / 1e6);
    PrintLoadFromDisk("4-port 100,001 points", fourPortPath, MachineTwoThreadSpeedUp(3));
  }

#ifdef QUELVORA_BINARY
  if (Wanted("info1") || Wanted("info32") || Wanted("info4"))
    std::printf("\nquelvora --info, whole process, file in the page cache, fastest of 3 alternating rounds "
                "(7 for the 4-port file; target: 80 %% of the machine's speed-up):\n");
  if (Wanted("info1"))
    PrintInfoRun(("1-port, " + std::to_string(onePortSize / 1'000'000) + " MB").c_str(), onePortPath,
                 MachineTwoThreadSpeedUp(3));
  if (Wanted("info32")) {
    const std::size_t thirtyTwoSize = WriteGeneratedFile({"32port_10001", 32, 10001, true}, thirtyTwoPath);
    PrintInfoRun(("32-port, " + std::to_string(thirtyTwoSize / 1'000'000) + " MB").c_str(), thirtyTwoPath,
                 MachineTwoThreadSpeedUp(3));
    std::remove(thirtyTwoPath.c_str());
  }
  if (Wanted("info4")) {
    char name[64];
    std::snprintf(name, sizeof name, "4-port, %.1f MB", static_cast<double>(fourPortSize) / 1e6);
    PrintInfoRun(name, fourPortPath, MachineTwoThreadSpeedUp(3), 7);
  }
#endif
  if (fourPortSize != 0) std::remove(fourPortPath.c_str());
  if (onePortSize != 0) std::remove(onePortPath.c_str());
  PrintLoad();
  return 0;
}
