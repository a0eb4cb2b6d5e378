// SPDX-License-Identifier: GPL-3.0-or-later
// The Convert window's command line, whole process, on the 16-port
// 10,001-point file of the reader benchmark (the page cache warm):
//
//   quelvora --convert-to OUT --to-kind y FILE
//
// against a Python RF toolkit doing the same job: scikit-rf reads the file,
// computes Y and writes it as a Touchstone file. Target: at least 10 times
// faster. Also prints the conversion alone in process (load, S to Y) and a
// mixed-mode conversion, for scale. Each figure is the fastest of several
// runs. The Python half is skipped when python3 cannot import skrf
// (Debian: python3-scikit-rf).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/BenchFiles.h"
#include "netmath/Conversion.h"
#include "touchstone/Load.h"

namespace {

using Clock = std::chrono::steady_clock;

// scikit-rf 0.15.4 (Debian 12) still uses NumPy aliases that NumPy has
// removed; they are put back first. Its writer writes S-parameters only, so
// the Y values go out in the S slots: the same amount of text.
constexpr const char* kPythonY = R"(import sys
import numpy
for alias, kind in (("bool", bool), ("complex", complex), ("float", float), ("int", int)):
    if not hasattr(numpy, alias):
        setattr(numpy, alias, kind)
import skrf
network = skrf.Network(sys.argv[1])
network.s = network.y
network.write_touchstone(sys.argv[2], form="ri")
)";

void Report(const char* what, double seconds) {
  if (seconds < 0) std::printf("  %-48s failed\n", what);
  else std::printf("  %-48s %8.1f ms\n", what, seconds * 1e3);
}

}  // namespace

int main() {
#ifndef QUELVORA_BINARY
  std::printf("bench_convert: skipped (the benchmark build has no quelvora program)\n");
  return 0;
#else
  const std::string program = QUELVORA_BINARY;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "quelvora-bench-convert";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "network.s16p").string();
  {
    std::ofstream out(file, std::ios::binary);
    out << FileBytes(2);  // 16 ports, 10,001 points, about 110 MB
  }
  std::printf("Convert on %s (%s), fastest of several runs:\n", kFiles[2].Name, file.c_str());

  CTouchstone loaded;
  const double load = Fastest(3, [&] { return LoadTouchstoneFile(file, loaded).Status == LoadStatus::kLoaded; });
  const double toY = Fastest(3, [&] {
    CTouchstone network = loaded;
    return ConvertToKind(network, kKindY).Status == ConversionStatus::kConverted;
  });
  const double mixed = Fastest(3, [&] {
    CTouchstone network = loaded;
    std::vector<CPortPair> pairs;
    for (int k = 1; k <= 8; ++k) pairs.push_back({k, k + 8});
    return ConvertToMixedMode(network, pairs).Status == ConversionStatus::kConverted;
  });
  const std::string out = (folder / "y").string();
  const double command = Fastest(5, [&] { return Spawn({program, "--convert-to", out, "--to-kind", "y", file}) == 0; });
  Report("in process: load", load);
  Report("in process: S to Y (copy included)", toY);
  Report("in process: mixed mode, pairs 1-9 ... 8-16", mixed);
  Report("quelvora --convert-to --to-kind y", command);

  if (Spawn({"/usr/bin/python3", "-c", "import skrf"}) != 0) {
    std::printf("  scikit-rf: skipped (python3 cannot import skrf)\n");
    return 0;
  }
  const std::string script = (folder / "y.py").string();
  std::ofstream(script) << kPythonY;
  const std::string pythonOut = (folder / "y-skrf.s16p").string();
  const double python = Fastest(2, [&] { return Spawn({"/usr/bin/python3", script, file, pythonOut}) == 0; });
  Report("scikit-rf: read, y, write", python);
  if (python > 0 && command > 0)
    std::printf("  scikit-rf / quelvora: %.1f times (target >= 10)\n", python / command);
  return 0;
#endif
}
