// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/ComparedTable.h"

#include <cmath>
#include <limits>
#include <span>

#include "compare/ComparedView.h"
#include "netmath/FormatTitles.h"
#include "netmath/SampleFormats.h"
#include "touchstone/NumberText.h"
#include "touchstone/TraceNames.h"

namespace {

// Where x falls among the frequencies f: an exact hit at K, or between K-1
// and K. Frequencies 1, 2, 2, 3 and x = 2 give an exact hit at K = 1;
// x = 2.5 gives 2 .. 3 (K = 3); x = 0.5 or 3.5 nothing. The search starts
// at `hint` (where the previous, smaller x was found), so rows of rising
// frequency cost one pass over the file altogether.
struct CBracket {
  bool Found = false;
  bool Exact = false;
  std::size_t K = 0;
};

CBracket Locate(std::span<const double> f, double x, std::size_t& hint) {
  if (f.empty() || !(x >= f.front() && x <= f.back())) return {};
  if (hint > f.size() || (hint > 0 && !(f[hint - 1] < x))) hint = 0;
  while (hint < f.size() && f[hint] < x) ++hint;
  if (hint == f.size()) return {};
  if (f[hint] == x) return {true, true, hint};
  if (hint == 0) return {};
  return {true, false, hint};
}

CDataset NotANumber() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {nan, nan};
}

// The value of `trace` at x once located: the sample itself, or the complex
// linear interpolation between its neighbours, in display format `format`.
std::optional<CDataset> ValueAt(const CTouchstone& file, const CTrace& trace,
                                std::span<const double> f, double x, const CBracket& at,
                                int32_t format) {
  if (!at.Found || at.K >= trace.size()) return std::nullopt;
  if (at.Exact) return ConvertSample(trace[at.K], file.DataFormat, format);
  const CDataset z0 = SampleToRi(trace[at.K - 1], file.DataFormat);
  const CDataset z1 = SampleToRi(trace[at.K], file.DataFormat);
  if (!std::isfinite(z0.ValueA) || !std::isfinite(z0.ValueB) || !std::isfinite(z1.ValueA) ||
      !std::isfinite(z1.ValueB))
    return NotANumber();
  const double t = (x - f[at.K - 1]) / (f[at.K] - f[at.K - 1]);
  const CDataset z{z0.ValueA + (z1.ValueA - z0.ValueA) * t, z0.ValueB + (z1.ValueB - z0.ValueB) * t};
  return ConvertSample(z, kFormatRI, format);
}

}  // namespace

std::optional<CDataset> InterpolateAt(const CTouchstone& file, std::size_t trace, double frequency,
                                      int32_t unit, int32_t format) {
  if (trace >= file.Traces.size()) return std::nullopt;
  const std::vector<double> f = ScaledFrequencies(file, unit);
  std::size_t hint = 0;
  const CBracket at = Locate(f, frequency, hint);
  return ValueAt(file, file.Traces[trace], f, frequency, at, format);
}

CComparedColumns::CComparedColumns(const CComparedFiles& files, const CTouchstone& network,
                                   CMarks marks)
    : network_(network) {
  for (std::size_t i = 0; i < files.Size(); ++i) {
    const CComparedFile& file = files[i];
    if (!ShownBeside(file, network)) continue;
    CColumns columns{&file, ScaledFrequencies(file.Network, network.FrequencyUnit), {}, {}};
    for (std::size_t t = 0; t < marks.size() && t < network.Traces.size(); ++t) {
      if (marks[t] == 0) continue;
      if (const std::optional<std::size_t> match = MatchingTrace(network, t, file.Network)) {
        columns.Traces.push_back(*match);
        columns.Names.push_back(t);
      }
    }
    if (!columns.Traces.empty()) files_.push_back(std::move(columns));
  }
}

std::string CComparedColumns::Header() const {
  const CFormatTitles& titles = FormatTitles(network_.DataFormat);
  std::string header;
  for (const CColumns& columns : files_)
    for (std::size_t t : columns.Names) {
      const std::string name = columns.File->Name + ": " + TraceName(network_, t);
      header += "," + name + " " + titles.A + "," + name + " " + titles.B;
    }
  return header;
}

void CComparedColumns::AppendRow(std::size_t, double frequency, std::string& rowText) {
  char text[kGeneralTextCapacity];
  for (CColumns& columns : files_) {
    const CBracket at = Locate(columns.Frequencies, frequency, columns.Hint);
    for (std::size_t t : columns.Traces) {
      const std::optional<CDataset> value = ValueAt(
          columns.File->Network, columns.File->Network.Traces[t], columns.Frequencies, frequency,
          at, network_.DataFormat);
      rowText += ',';
      if (value) rowText.append(text, WriteGeneral(text, value->ValueA));
      rowText += ',';
      if (value) rowText.append(text, WriteGeneral(text, value->ValueB));
    }
  }
}

bool WriteComparedTraceTable(const CComparedFiles& files, const CTouchstone& network, CMarks marks,
                             std::ostream& out) {
  if (files.Empty()) return WriteTraceTable(network, marks, out);
  CComparedColumns columns(files, network, marks);
  return WriteTraceTable(network, marks, out, &columns);
}
