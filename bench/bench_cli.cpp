// SPDX-License-Identifier: GPL-3.0-or-later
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
// The in-process reference is measured twice: the core alone (the
// strictest) and the window's own Open path (LoadTouchstone, every cell
// marked, RefreshSelection) in an offscreen window that is already open.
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

#include "bench/BenchProcess.h"
#include "bench/BenchFiles.h"
#include "cursor/Cursor.h"
#include "graph/RasterImage.h"
#include "graph/Render.h"
#include "netmath/Selection.h"
#include "touchstone/Load.h"

#ifdef QUELVORA_BINARY
#include <QApplication>

#include "app/cli/CommandLine.h"
#include "app/Main.h"
#include "app/UiSeam.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// What the window does from Open to the drawn graphs with every trace shown.
bool LoadAndDraw(const std::string& path) {
  CTouchstone network;
  if (LoadTouchstoneFile(path, network).Status != LoadStatus::kLoaded) return false;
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

#ifdef QUELVORA_BINARY
// No dialogs, no progress window: the window as a script sees it.
class CSilentSeam final : public CUiSeam {
 public:
  void ShowMessage(const std::string&) override {}
  void ReportError(const std::string&) override {}
  std::optional<std::string> AskOpenFileName(const std::string&) override { return std::nullopt; }
  std::optional<std::string> AskSaveFileName(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  bool AskQuestion(const std::string&) override { return false; }
  void OpenLink(const std::string&) override {}
};

// The window's Open, every trace marked and drawn: what a user waits for.
bool WindowLoadAndDraw(TForm1& form, const std::string& path) {
  form.LoadTouchstone(path);
  const int ports = form.Touchstone->PortCount();
  for (int c = 1; c <= ports; ++c)
    for (int r = 1; r <= ports; ++r) form.StringGrid1->SetCell(c, r, QStringLiteral("*"));
  form.RefreshSelection();
  return form.ShownTraceCount == ports * ports;
}
#endif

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

  // The references and the export run in alternating rounds, so that a
  // change of machine load (other builds on a shared machine) hits all alike.
  constexpr int kRounds = 7;
  double draw = 1e300, windowDraw = 1e300, export_ = 1e300;
  {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_cli";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ApplyApplicationLook();
    CSilentSeam seam;
    CUiSeam* previous = InstallSeam(&seam);
    {
      TForm1 form;
      for (int round = 0; round < kRounds; ++round) {
        draw = std::min(draw, Fastest(1, [&] { return LoadAndDraw(file); }));
        windowDraw = std::min(windowDraw, Fastest(1, [&] { return WindowLoadAndDraw(form, file); }));
        export_ = std::min(export_, Fastest(1, [&] { return Spawn({program, "--export-png", png, file}) == 0; }));
      }
    }
    InstallSeam(previous);
  }
  const double convert =
      Fastest(5, [&] { return Spawn({program, "--convert-to", converted, "--format", "db", file}) == 0; });
  Report("in-process load + draw, core alone", draw);
  Report("in-process load + draw, the window's Open", windowDraw);
  Report("quelvora --export-png", export_);
  Report("quelvora --convert-to --format db", convert);
  if (draw > 0 && windowDraw > 0 && export_ > 0)
    std::printf("  PNG export / in-process load + draw: %.2f against the window's Open (target <= 1.3),\n"
                "  %.2f against the core alone\n", export_ / windowDraw, export_ / draw);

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
