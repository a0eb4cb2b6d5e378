// The command line as a script runs it, whole process, on the 4-port
// 100,001-point file of the reader benchmark with all 16 traces, the file in
// the page cache. Prints, each the fastest of several runs:
//
//   - PNG export (quelvora --export-png) against the in-process load + draw
//     of the same state (read, select all, scale, draw both graphs):
//     target at most 1.3 times, so that start-up and encoding do not dominate;
//   - PNG export against a Python RF toolkit with a plotting library
//     (scikit-rf + matplotlib: read, plot magnitude and angle, save a PNG):
//     target at least 15 times faster;
//   - convert to DB and save (quelvora --convert-to --format db) against the
//     toolkit's read and write: target at least 20 times faster.
//
// The Python half is skipped when python3 cannot import skrf and matplotlib
// (Debian: python3-scikit-rf, python3-matplotlib).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "cursor/Cursor.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "netmath/Selection.h"
#include "touchstone/Reader.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a program to its end with its output thrown away; its exit status.
int Spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The fastest of `rounds` runs, in seconds; a negative value when a run failed.
double Fastest(int rounds, const std::function<bool()>& run) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    if (!run()) return -1.0;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// What the window does from Open to the drawn graphs with every trace shown.
bool LoadAndDraw(const std::string& path) {
  std::string bytes, reason;
  if (!ReadFileBytes(path, bytes, reason)) return false;
  CTouchstone network;
  if (LoadNetwork(bytes, network).Status != ReadStatus::kComplete) return false;
  const int ports = network.PortCount();
  const std::vector<uint8_t> marks(static_cast<std::size_t>(ports) * ports, 1);
  CGraphConf a, b;
  for (CGraphConf* conf : {&a, &b}) {
    conf->DataXmin = network.Frequencies.front().Frequency;
    conf->DataXmax = network.Frequencies.back().Frequency;
  }
  StoreExtents(ComputeSelection(network, marks), a, b);
  RescaleGraphConfs(a, b);
  CRasterImage imageA, imageB;
  DrawGraphs(network, marks, a, b, CNumberLocale{}, imageA, imageB);
  return true;
}

constexpr const char* kPythonPng = R"(import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import skrf
network = skrf.Network(sys.argv[1])
figure, (a, b) = plt.subplots(2, 1, figsize=(6, 5.77), dpi=100)
network.plot_s_mag(ax=a)
network.plot_s_deg(ax=b)
figure.savefig(sys.argv[2])
)";

constexpr const char* kPythonConvert = R"(import sys
import skrf
network = skrf.Network(sys.argv[1])
network.write_touchstone(sys.argv[2], form="db")
)";

void Report(const char* what, double seconds) {
  if (seconds < 0) std::printf("  %-52s failed\n", what);
  else std::printf("  %-52s %8.1f ms\n", what, seconds * 1e3);
}

}  // namespace

int main() {
#ifndef QUELVORA_BINARY
  std::printf("bench_cli: skipped (the benchmark build has no quelvora program)\n");
  return 0;
#else
  const std::string program = QUELVORA_BINARY;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelvora-bench-cli";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "network.s4p").string();
  {
    std::ofstream out(file, std::ios::binary);
    out << FileBytes(1);  // 4 ports, 100,001 points, about 60 MB
  }
  const std::string png = (folder / "graphs.png").string(), converted = (folder / "db").string();
  std::printf("Command line on %s (%s, 16 traces), fastest of several runs:\n", kFiles[1].Name, file.c_str());
  LoadAndDraw(file);  // the file into the page cache

  const double draw = Fastest(5, [&] { return LoadAndDraw(file); });
  const double export_ = Fastest(5, [&] { return Spawn({program, "--export-png", png, file}) == 0; });
  const double convert =
      Fastest(5, [&] { return Spawn({program, "--convert-to", converted, "--format", "db", file}) == 0; });
  Report("in-process load + draw (reference)", draw);
  Report("quelvora --export-png", export_);
  Report("quelvora --convert-to --format db", convert);
  if (draw > 0 && export_ > 0)
    std::printf("  PNG export / in-process load + draw: %.2f (target <= 1.3)\n", export_ / draw);

  // The Debian packages belong to the system's python3, which a python3
  // earlier in PATH (pyenv, a virtualenv) may hide.
  std::string python;
  for (const char* candidate : {"/usr/bin/python3", "python3"})
    if (python.empty() && Spawn({candidate, "-c", "import skrf, matplotlib"}) == 0) python = candidate;
  if (python.empty()) {
    std::printf("  Python toolkit: skipped (python3 with skrf and matplotlib not found;\n"
                "  Debian: apt-get install python3-scikit-rf python3-matplotlib)\n");
  } else {
    const std::string pngScript = (folder / "png.py").string(), convertScript = (folder / "convert.py").string();
    std::ofstream(pngScript) << kPythonPng;
    std::ofstream(convertScript) << kPythonConvert;
    const std::string pyPng = (folder / "python.png").string(), pyOut = (folder / "python.s4p").string();
    const double pythonPng = Fastest(2, [&] { return Spawn({python, pngScript, file, pyPng}) == 0; });
    const double pythonConvert = Fastest(2, [&] { return Spawn({python, convertScript, file, pyOut}) == 0; });
    Report("python3 scikit-rf + matplotlib: read, plot, PNG", pythonPng);
    Report("python3 scikit-rf: read, write Touchstone (dB)", pythonConvert);
    if (pythonPng > 0 && export_ > 0)
      std::printf("  PNG export speed-up over Python: %.1f times (target >= 15)\n", pythonPng / export_);
    if (pythonConvert > 0 && convert > 0)
      std::printf("  convert speed-up over Python: %.1f times (target >= 20)\n", pythonConvert / convert);
  }
  std::filesystem::remove_all(folder);
  return 0;
#endif
}
