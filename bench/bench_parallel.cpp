// SPDX-License-Identifier: GPL-3.0-or-later
// Big files on every core: the reader on one thread and on two, in process
// and as a whole `quelvora --info` run, and the peak memory of a big load.
//
// The two cores of a shared virtual machine do not always give twice the
// speed, so every two-thread figure is printed beside the machine's own
// two-thread speed-up on a pure arithmetic loop, measured in the same run,
// and as a share of it. Targets: the reader in process at least 85 % of the
// machine's speed-up, `quelvora --info` at least 80 %. Beside them: the bare
// std::from_chars pass over the same bytes on one thread (the one-thread
// limit of any reader) and the memory bandwidth of a memcpy loop.
//
// The files are generated at run time (in /tmp, removed at the end):
//   1-port 10,000,000 points, about 440 MB;
//   32-port 10,001 points, about 380 MB;
//   16-port 10,001 points, about 110 MB (in memory only).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchFiles.h"
#include "touchstone/Reader.h"
#include "touchstone/TouchstoneFile.h"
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

// ---- Peak memory of a load from disk ----------------------------------------

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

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
void PrintInfoRun(const char* name, const std::string& path, double machine) {
  double best[2] = {1e300, 1e300};
  for (int round = 0; round < 3; ++round) {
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

}  // namespace

int main() {
  std::printf("The machine: %u cores; memcpy %.1f GB/s.\n", std::thread::hardware_concurrency(), MemcpyBandwidth());

  std::printf("\nThe reader in process, fastest of 3 alternating rounds (target: 85 %% of the machine's speed-up):\n");
  {
    const std::string sixteen = GenerateFile({"16port_10001", 16, 10001, true});
    PrintReaderInProcess("16-port 10,001 points", sixteen, MachineTwoThreadSpeedUp(3));
  }
  {
    const std::string one = GenerateFile({"1port_3000000", 1, 3'000'000, false});
    PrintReaderInProcess("1-port 3,000,000 points", one, MachineTwoThreadSpeedUp(3));
  }

  const std::string onePortPath = "/tmp/quelvora-bench-1port-10M.s1p";
  const std::string thirtyTwoPath = "/tmp/quelvora-bench-32port.s32p";
  const std::size_t onePortSize = WriteGeneratedFile({"1port_10000000", 1, 10'000'000, false}, onePortPath);
  std::printf("\nPeak resident memory of a load of the 1-port 10,000,000-point file (%.1f MB) from disk, in a child "
              "process (target: extra at most 64 MiB):\n",
              static_cast<double>(onePortSize) / 1e6);
  PrintPeakMemory(onePortPath, 1);
  PrintPeakMemory(onePortPath, 2);

#ifdef QUELVORA_BINARY
  const std::size_t thirtyTwoSize = WriteGeneratedFile({"32port_10001", 32, 10001, true}, thirtyTwoPath);
  std::printf("\nquelvora --info, whole process, file in the page cache, fastest of 3 alternating rounds "
              "(target: 80 %% of the machine's speed-up):\n");
  PrintInfoRun(("1-port, " + std::to_string(onePortSize / 1'000'000) + " MB").c_str(), onePortPath,
               MachineTwoThreadSpeedUp(3));
  PrintInfoRun(("32-port, " + std::to_string(thirtyTwoSize / 1'000'000) + " MB").c_str(), thirtyTwoPath,
               MachineTwoThreadSpeedUp(3));
  std::remove(thirtyTwoPath.c_str());
#endif
  std::remove(onePortPath.c_str());
  return 0;
}
