// SPDX-License-Identifier: GPL-3.0-or-later
// Files compared with the network: up to eight other Touchstone files, each
// read by the same reader as Open into its own network, which nothing ever
// changes. The main network, its format and its axes stay as they are; the
// compared files are shown beside it (compare/ComparedView.h) and written
// into its tables (compare/ComparedTable.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graph/Canvas.h"
#include "netmath/Selection.h"
#include "touchstone/Network.h"

inline constexpr std::size_t kMaxComparedFiles = 8;

// One colour per compared file, in the order the files were added: none is
// the network's blue, the cursor's red or a grid grey, and each stands out
// from the others on white.
inline constexpr std::array<CColor, kMaxComparedFiles> kComparePalette = {{
    {230, 120, 0},    // orange
    {0, 150, 60},     // green
    {160, 40, 200},   // purple
    {0, 150, 170},    // teal
    {220, 0, 150},    // magenta
    {140, 90, 20},    // brown
    {130, 130, 0},    // olive
    {0, 0, 0},        // black
}};

// The extents of one trace of a compared file over a frequency range in a
// display format, kept because the file never changes: a new mark, a
// rescale or a format click back and forth read them instead of the samples.
struct CExtentsMemo {
  std::size_t Trace = 0;
  int32_t Format = 0, Unit = 0;
  double Low = 0, High = 0;
  CValueExtents Extents;
};

struct CComparedFile {
  std::string Path;    // as given: "/data/sim.s2p"
  std::string Name;    // without the folder: "sim.s2p"
  CColor Color;        // its palette colour
  CTouchstone Network; // as read, never changed
  mutable std::vector<CExtentsMemo> Memos;  // a few dozen at most (see ComparedView.cpp)
};

enum class CompareStatus {
  kAdded,
  kFull,        // eight files are compared already
  kUnreadable,  // "Cannot open "PATH": REASON."
  kRefused,     // the reader refused the file: "PATH: MESSAGE"
  kOtherKind,   // Z-parameters beside S-parameters
};

struct CCompareResult {
  CompareStatus Status = CompareStatus::kAdded;
  std::string Message;  // empty for kAdded
};

// "/data/sim.s2p" -> "sim.s2p"; a backslash separates too.
std::string FileNameOf(const std::string& path);

// `progress(done, total)` is called as the file is read (bytes); returning
// false cancels the read, which is then refused with the reader's message.
using CCompareProgress = std::function<bool(uint64_t done, uint64_t total)>;

class CComparedFiles {
 public:
  // Reads `path` as Open reads it (every tolerance and refusal of the
  // reader, the same messages, naming the file) and adds it when it holds
  // parameters of `kind`, the network's kind. A refused file changes nothing.
  CCompareResult Add(const std::string& path, int32_t kind, const CCompareProgress& progress = {});
  // The same for a network already read from `path` (tests, benchmarks).
  CCompareResult Add(const std::string& path, CTouchstone network, int32_t kind);
  void Clear() { files_.clear(); }

  bool Empty() const { return files_.empty(); }
  std::size_t Size() const { return files_.size(); }
  const CComparedFile& operator[](std::size_t i) const { return *files_[i]; }

  // The legend entry of file i: its name, and its reference when it differs
  // from the network's `reference`: "sim.s2p (75 Ω)".
  std::string LegendText(std::size_t i, double reference) const;

 private:
  std::vector<std::unique_ptr<CComparedFile>> files_;
};
