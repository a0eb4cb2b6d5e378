// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/ComparedView.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "netmath/SampleFormats.h"
#include "touchstone/TraceNames.h"

namespace {

// Powers of ten of the units: GHz 9, MHz 6, KHz 3, Hz 0; unknown reads as GHz.
int UnitExponent(int32_t unit) {
  return unit >= kUnitGHz && unit <= kUnitHz ? 9 - 3 * unit : 9;
}

// Calls visit(trace, fileTrace) for every marked trace of the network that
// the file has, in grid order.
template <typename Visit>
void ForEachMatchedTrace(const CTouchstone& network, CMarks marks, const CTouchstone& file,
                         Visit visit) {
  const std::size_t count = std::min(marks.size(), network.Traces.size());
  for (std::size_t t = 0; t < count; ++t) {
    if (marks[t] == 0) continue;
    if (const std::optional<std::size_t> match = MatchingTrace(network, t, file))
      visit(t, *match);
  }
}

// Hands the samples of `trace` to `use` in the network's display format:
// the samples themselves when the formats agree, otherwise converted copies
// in blocks of 4096, so that no copy of a whole trace is made.
template <typename Use>
void InDisplayFormat(std::span<const CDataset> trace, int32_t from, int32_t to, Use use) {
  if (from == to) {
    use(trace);
    return;
  }
  constexpr std::size_t kBlock = 4096;
  std::array<CDataset, kBlock> block;
  for (std::size_t begin = 0; begin < trace.size(); begin += kBlock) {
    const std::size_t n = std::min(kBlock, trace.size() - begin);
    for (std::size_t i = 0; i < n; ++i) block[i] = ConvertSample(trace[begin + i], from, to);
    use(std::span<const CDataset>(block.data(), n));
  }
}

// Runs [begin, end) of consecutive points whose frequency, scaled, lies
// within low .. high (one run for a sorted file that overlaps the range).
std::vector<std::pair<std::size_t, std::size_t>> RunsWithin(const CFrequencyList& f,
                                                            CFrequencyScale scale, double low,
                                                            double high) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  bool open = false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const double x = scale(f[i].Frequency);
    const bool inside = x >= low && x <= high;  // false for NaN
    if (inside && !open) runs.push_back({i, i + 1});
    else if (inside) runs.back().second = i + 1;
    open = inside;
  }
  return runs;
}

}  // namespace

CFrequencyScale FrequencyScale(int32_t from, int32_t to) {
  static constexpr double kPowers[] = {1.0, 1e3, 1e6, 1e9};
  const int d = UnitExponent(from) - UnitExponent(to);
  return d >= 0 ? CFrequencyScale{kPowers[d / 3], 1.0} : CFrequencyScale{1.0, kPowers[-d / 3]};
}

double ScaleFrequency(double frequency, int32_t from, int32_t to) {
  return FrequencyScale(from, to)(frequency);
}

std::vector<double> ScaledFrequencies(const CTouchstone& file, int32_t to) {
  const CFrequencyScale scale = FrequencyScale(file.FrequencyUnit, to);
  std::vector<double> scaled;
  scaled.reserve(file.Frequencies.size());
  for (const CFrequency& f : file.Frequencies) scaled.push_back(scale(f.Frequency));
  return scaled;
}

std::optional<std::size_t> MatchingTrace(const CTouchstone& network, std::size_t trace,
                                         const CTouchstone& file) {
  const std::optional<std::size_t> match =
      TraceOfPortPair(file.PortCount(), PortPairOf(network.PortCount(), trace));
  if (!match || *match >= file.Traces.size()) return std::nullopt;
  return match;
}

bool ShownBeside(const CComparedFile& file, const CTouchstone& network) {
  return file.Network.ParameterKind == network.ParameterKind;
}

namespace {

// The extents of the file's trace over the network's range in its format:
// from the memo when they were worked out before, otherwise from the samples.
CValueExtents TraceExtents(const CComparedFile& file, std::size_t trace, const CTouchstone& network,
                           double low, double high) {
  const int32_t format = network.DataFormat, unit = network.FrequencyUnit;
  for (const CExtentsMemo& memo : file.Memos)
    if (memo.Trace == trace && memo.Format == format && memo.Unit == unit && memo.Low == low &&
        memo.High == high)
      return memo.Extents;
  CValueExtents extents;
  const CTrace& samples = file.Network.Traces[trace];
  const auto runs = RunsWithin(file.Network.Frequencies,
                               FrequencyScale(file.Network.FrequencyUnit, unit), low, high);
  for (const auto& [begin, end] : runs) {
    if (begin >= samples.size()) break;
    const std::span<const CDataset> run(samples.data() + begin, std::min(end, samples.size()) - begin);
    InDisplayFormat(run, file.Network.DataFormat, format,
                    [&](std::span<const CDataset> part) { AddToExtents(part, extents); });
  }
  // Every trace in three formats over one or two ranges (before and after
  // Remove 0 Hz): a few dozen memos; past 1024 they start over.
  if (file.Memos.size() >= 1024) file.Memos.clear();
  file.Memos.push_back({trace, format, unit, low, high, extents});
  return extents;
}

void Widen(CValueExtents& extents, const CValueExtents& more) {
  extents.MinA = std::min(extents.MinA, more.MinA);
  extents.MaxA = std::max(extents.MaxA, more.MaxA);
  extents.MinB = std::min(extents.MinB, more.MinB);
  extents.MaxB = std::max(extents.MaxB, more.MaxB);
}

}  // namespace

void IncludeComparedExtents(const CComparedFiles& files, const CTouchstone& network, CMarks marks,
                            CSelection& selection) {
  if (network.Frequencies.empty()) return;
  const double low = network.Frequencies.front().Frequency;
  const double high = network.Frequencies.back().Frequency;
  CValueExtents extents;
  for (std::size_t i = 0; i < files.Size(); ++i) {
    const CComparedFile& file = files[i];
    if (!ShownBeside(file, network)) continue;
    ForEachMatchedTrace(network, marks, file.Network, [&](std::size_t, std::size_t f) {
      Widen(extents, TraceExtents(file, f, network, low, high));
    });
  }
  // Only what was found widens the network's extents; a graph of the
  // network with no finite value (0 .. 0) takes the compared extents alone.
  if (extents.FoundA()) {
    selection.MinA = selection.FoundA ? std::min(selection.MinA, extents.MinA) : extents.MinA;
    selection.MaxA = selection.FoundA ? std::max(selection.MaxA, extents.MaxA) : extents.MaxA;
    selection.FoundA = true;
  }
  if (extents.FoundB()) {
    selection.MinB = selection.FoundB ? std::min(selection.MinB, extents.MinB) : extents.MinB;
    selection.MaxB = selection.FoundB ? std::max(selection.MaxB, extents.MaxB) : extents.MaxB;
    selection.FoundB = true;
  }
}

void CComparedUnderlay::Draw(const CGraphConf& a, const CGraphConf& b, CCanvas& imageA,
                             CCanvas& imageB) const {
  std::vector<CDataset> converted;  // one trace in the display format, reused
  for (std::size_t i = 0; i < files_.Size(); ++i) {
    const CComparedFile& file = files_[i];
    if (!ShownBeside(file, network_)) continue;
    const CPlotColumns columns(
        file.Network.Frequencies, FrequencyScale(file.Network.FrequencyUnit, network_.FrequencyUnit), a);
    ForEachMatchedTrace(network_, marks_, file.Network, [&](std::size_t, std::size_t f) {
      const CTrace& trace = file.Network.Traces[f];
      std::span<const CDataset> shown = trace;
      if (file.Network.DataFormat != network_.DataFormat) {
        converted.resize(trace.size());
        for (std::size_t k = 0; k < trace.size(); ++k)
          converted[k] = ConvertSample(trace[k], file.Network.DataFormat, network_.DataFormat);
        shown = converted;
      }
      DrawTraceOnGraphs(columns, shown, a, b, file.Color, imageA, imageB);
    });
  }
}
