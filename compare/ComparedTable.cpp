// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/ComparedTable.h"

#include <cmath>
#include <limits>

#include "analysis/Derived.h"
#include "compare/ComparedView.h"
#include "netmath/FormatTitles.h"
#include "netmath/SampleFormats.h"
#include "touchstone/NumberText.h"
#include "touchstone/TraceNames.h"

namespace {

// Builds the CSV columns that compared files add beside a network's trace table. The
// CComparedColumns constructor keeps each file shown beside the network, pairs every marked
// network trace with the file's trace for the same port pair, and stores the file's frequencies
// scaled to the network's unit. Header then titles two columns per pair, and AppendRow brackets
// each row's frequency in every file's grid and writes the sample or its interpolation.
// WriteComparedTraceTable hands these columns to WriteTraceTable.
CDataset NotANumber() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {nan, nan};
}

// The value of `trace` at `at` (BracketFrequency of the file's frequencies),
// in display format `format`: the sample itself, or the complex linear
// interpolation between its neighbours.
std::optional<CDataset> ValueAt(int32_t fileFormat, const CTrace& trace,
                                const std::optional<CFrequencyBracket>& at, int32_t format) {
  if (!at || at->Index >= trace.size()) return std::nullopt;
  // On an exact hit the stored sample is only converted from the file's format to the display
  // format; no interpolation happens.
  if (at->Exact) return ConvertSample(trace[at->Index], fileFormat, format);
  // A bracket that is not exact lies between samples Index-1 and Index, which are taken to
  // real/imaginary form so they can be interpolated.
  const CDataset z0 = SampleToRi(trace[at->Index - 1], fileFormat);
  const CDataset z1 = SampleToRi(trace[at->Index], fileFormat);
  const CComplex z = InterpolateBetween(CComplex(z0.ValueA, z0.ValueB), CComplex(z1.ValueA, z1.ValueB), at->Weight);
  // A non-finite interpolation skips format conversion and yields a NaN pair, which is written as
  // "NaN".
  if (!Finite(z)) return NotANumber();
  return ConvertSample({z.real(), z.imag()}, kFormatRI, format);
}

}  // namespace

std::optional<CDataset> ComparedValueAt(const CTouchstone& file, std::size_t trace, double frequency,
                                        int32_t unit, int32_t format) {
  if (trace >= file.Traces.size()) return std::nullopt;
  const std::vector<double> f = ScaledFrequencies(file, unit);
  return ValueAt(file.DataFormat, file.Traces[trace], BracketFrequency(f, frequency), format);
}

// network_ is kept as a reference, so the network must outlive these columns.
CComparedColumns::CComparedColumns(const CComparedFiles& files, const CTouchstone& network,
                                   CMarks marks)
    : network_(network) {
  for (std::size_t i = 0; i < files.Size(); ++i) {
    const CComparedFile& file = files[i];
    if (!ShownBeside(file, network)) continue;
    CColumns columns{&file, ScaledFrequencies(file.Network, network.FrequencyUnit), {}, {}};
    // Bounded by both sizes, so marks past the end of Traces are never read.
    for (std::size_t t = 0; t < marks.size() && t < network.Traces.size(); ++t) {
      if (marks[t] == 0) continue;
      if (const std::optional<std::size_t> match = MatchingTrace(network, t, file.Network)) {
        columns.Traces.push_back(*match);
        columns.Names.push_back(t);
      }
    }
    // A file with no matching marked trace contributes no columns at all.
    if (!columns.Traces.empty()) files_.push_back(std::move(columns));
  }
}

std::string CComparedColumns::Header() const {
  const CFormatTitles& titles = FormatTitles(network_.DataFormat);
  std::string header;
  for (const CColumns& columns : files_)
    for (std::size_t t : columns.Names) {
      const std::string name = columns.File->Name + ": " + TraceName(network_, t);
      // Two columns per pair, named with the format's A and B titles, e.g. "sim.s2p: S21 dB".
      header += "," + name + " " + titles.A + "," + name + " " + titles.B;
    }
  return header;
}

// The row index is unused; values are looked up by frequency alone.
void CComparedColumns::AppendRow(std::size_t, double frequency, std::string& rowText) {
  char text[kGeneralTextCapacity];
  for (const CColumns& columns : files_) {
    // One bracket per file serves all of that file's traces.
    const std::optional<CFrequencyBracket> at = BracketFrequency(columns.Frequencies, frequency);
    for (std::size_t t : columns.Traces) {
      const CTouchstone& file = columns.File->Network;
      const std::optional<CDataset> value = ValueAt(file.DataFormat, file.Traces[t], at, network_.DataFormat);
      rowText += ',';
      // Without a value, only the commas are written, so fields stay aligned with the header.
      if (value) rowText.append(text, WriteGeneral(text, value->ValueA));
      rowText += ',';
      if (value) rowText.append(text, WriteGeneral(text, value->ValueB));
    }
  }
}

bool WriteComparedTraceTable(const CComparedFiles& files, const CTouchstone& network, CMarks marks,
                             std::ostream& out) {
  // Without compared files the plain table is written, with no extra columns.
  if (files.Empty()) return WriteTraceTable(network, marks, out);
  CComparedColumns columns(files, network, marks);
  return WriteTraceTable(network, marks, out, &columns);
}
