// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Quantities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "analysis/Derived.h"
#include "touchstone/NumberText.h"
#include "workers/Workers.h"

namespace {

// NaN is the one "no value" mark; ComputeQuantity turns every other non-finite result into it as
// well.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Radians to degrees: π rad times this gives 180.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// An empty optional from the derived-value helpers reads as NaN, so every converter returns a
// plain double.
double Value(std::optional<double> value) { return value ? *value : kNaN; }

// 20·log10|v|, so |v| = 0.1 gives -20 dB; a zero magnitude gives NaN instead of -infinity.
double Db(const CAnalysisTrace&, CComplex v) {
  const double magnitude = std::abs(v);
  return magnitude > 0.0 ? 20.0 * std::log10(magnitude) : kNaN;
}
double Mag(const CAnalysisTrace&, CComplex v) { return std::abs(v); }
// std::arg lies in [-π, π], so the phase is in degrees within ±180; v = j gives 90.
double Phase(const CAnalysisTrace&, CComplex v) { return std::arg(v) * kDegrees; }
double Re(const CAnalysisTrace&, CComplex v) { return v.real(); }
double Im(const CAnalysisTrace&, CComplex v) { return v.imag(); }
// The trace turns the sample into a reflection Γ first; when it cannot, the value is NaN.
double VswrOf(const CAnalysisTrace& trace, CComplex v) {
  const std::optional<CComplex> gamma = trace.Gamma(v);
  return gamma ? Value(Vswr(*gamma)) : kNaN;
}
double ReturnLossOf(const CAnalysisTrace& trace, CComplex v) {
  const std::optional<CComplex> gamma = trace.Gamma(v);
  return gamma ? Value(ReturnLoss(*gamma)) : kNaN;
}
// Converters are only called on finite samples; a sample the trace cannot turn into an impedance
// gives NaN.
double ZMag(const CAnalysisTrace& trace, CComplex v) {
  const std::optional<CComplex> z = trace.Impedance(v);
  return z ? std::abs(*z) : kNaN;
}
double ZRe(const CAnalysisTrace& trace, CComplex v) {
  const std::optional<CComplex> z = trace.Impedance(v);
  return z ? z->real() : kNaN;
}
double ZIm(const CAnalysisTrace& trace, CComplex v) {
  const std::optional<CComplex> z = trace.Impedance(v);
  return z ? z->imag() : kNaN;
}

// The order here is the selector's order. Entries with a null converter are computed over the
// whole trace in ComputeQuantity by their Id. The sixth field marks quantities that exist only for
// reflection traces.
constexpr CQuantity kQuantities[] = {
    {QuantityId::kDb, "db", "dB", "dB", "", false, Db},
    {QuantityId::kMag, "mag", "Magnitude", "magnitude", "", false, Mag},
    {QuantityId::kPhase, "phase", "Phase", "phase", "deg", false, Phase},
    {QuantityId::kPhaseUnwrapped, "phase-unwrapped", "Unwrapped phase", "unwrapped phase", "deg", false, nullptr},
    {QuantityId::kGroupDelay, "group-delay", "Group delay", "group delay", "s", false, nullptr},
    {QuantityId::kVswr, "vswr", "VSWR", "VSWR", "", true, VswrOf},
    {QuantityId::kReturnLoss, "return-loss", "Return loss", "return loss", "dB", true, ReturnLossOf},
    {QuantityId::kRe, "re", "Real part", "real part", "", false, Re},
    {QuantityId::kIm, "im", "Imaginary part", "imaginary part", "", false, Im},
    {QuantityId::kZMag, "z-mag", "|Z|", "|Z|", "ohm", true, ZMag},
    {QuantityId::kZRe, "z-re", "R (port impedance)", "R", "ohm", true, ZRe},
    {QuantityId::kZIm, "z-im", "X (port impedance)", "X", "ohm", true, ZIm},
};

}  // namespace

std::span<const CQuantity> Quantities() { return kQuantities; }

// Linear search; an id missing from the table falls back to the first entry, dB.
const CQuantity& QuantityOf(QuantityId id) {
  for (const CQuantity& quantity : kQuantities)
    if (quantity.Id == id) return quantity;
  return kQuantities[0];
}

// Exact, case-sensitive comparison of the key with each entry's Key.
const CQuantity* FindQuantity(std::string_view key) {
  for (const CQuantity& quantity : kQuantities)
    if (key == quantity.Key) return &quantity;
  return nullptr;
}

// Keys joined by ", " in table order, with no separator before the first.
std::string QuantityKeys() {
  std::string keys;
  for (const CQuantity& quantity : kQuantities) keys += (keys.empty() ? "" : ", ") + std::string(quantity.Key);
  return keys;
}

std::vector<double> ComputeQuantity(const CQuantity& quantity, const CAnalysisTrace& trace) {
  const std::span<const CComplex> values = trace.ValueSpan();
  std::vector<double> result;
  // A quantity that does not apply still gives one NaN per sample, so its column keeps the same
  // length as the others.
  if (quantity.ReflectionOnly && !trace.IsReflection()) return std::vector<double>(values.size(), kNaN);
  // UnwrapPhase works in radians; every value is scaled to degrees afterwards.
  if (quantity.Id == QuantityId::kPhaseUnwrapped) {
    result = UnwrapPhase(values);
    for (double& value : result) value *= kDegrees;
  } else if (quantity.Id == QuantityId::kGroupDelay) {
    // Group delay needs the frequencies and their scale to hertz as well as the samples.
    result = GroupDelay(trace.FrequencySpan(), trace.HzPerUnit, values);
  } else {
    // Each sample on its own: a long trace in stretches of 64 Ki samples on
    // every worker thread, the same numbers as one pass.
    constexpr std::size_t kStretch = std::size_t{1} << 16;
    // Sized up front, so each stretch writes only its own indices and no locking is needed.
    result.resize(values.size());
    // Ceiling division: 150000 samples give 3 stretches (65536, 65536 and 18928); fewer than 4
    // stretches run on one thread.
    const std::size_t stretches = (values.size() + kStretch - 1) / kStretch;
    ParallelFor(stretches, stretches >= 4 ? WorkerThreadCount() : 1, [&](std::size_t k) {
      const std::size_t last = std::min(values.size(), (k + 1) * kStretch);
      // Non-finite samples become NaN without calling the converter.
      for (std::size_t i = k * kStretch; i < last; ++i)
        result[i] = Finite(values[i]) ? quantity.OfSample(trace, values[i]) : kNaN;
    });
  }
  // Infinities from any branch, group delay included, become NaN, so later code tests for only one
  // kind of missing value.
  for (double& value : result)
    if (!std::isfinite(value)) value = kNaN;
  return result;
}

// Indices in trace order, so table columns follow the order of the traces.
std::vector<std::size_t> TracesWithQuantity(std::span<const CAnalysisTrace> traces, const CQuantity& quantity) {
  std::vector<std::size_t> chosen;
  for (std::size_t t = 0; t < traces.size(); ++t)
    if (!quantity.ReflectionOnly || traces[t].IsReflection()) chosen.push_back(t);
  return chosen;
}

// "S21" + " " + "group delay" + " (s)"; an empty unit adds no brackets.
std::string QuantityColumnTitle(const std::string& traceName, const CQuantity& quantity) {
  std::string title = traceName + " " + quantity.Column;
  if (*quantity.Unit != '\0') title += std::string(" (") + quantity.Unit + ")";
  return title;
}

bool WriteQuantityTable(std::span<const CAnalysisTrace> traces, const CQuantity& quantity,
                        const std::string& unitText, std::ostream& out, std::vector<CQuantityColumn> extra) {
  const std::vector<std::size_t> chosen = TracesWithQuantity(traces, quantity);
  std::string buffer = "Frequency (" + unitText + ")";
  std::vector<std::vector<double>> columns;
  for (std::size_t t : chosen) {
    buffer += "," + QuantityColumnTitle(traces[t].Name, quantity);
    columns.push_back(ComputeQuantity(quantity, traces[t]));
  }
  for (CQuantityColumn& column : extra) {
    buffer += "," + column.Title;
    // `extra` is taken by value, so its columns are moved out, not copied.
    columns.push_back(std::move(column.Values));
  }
  buffer += '\n';
  // The header goes out before any row; a failed write shows in the stream state checked at the
  // end.
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  // The row count comes from the first trace's frequencies; without them, only the header is
  // written.
  const std::size_t rows = traces.empty() || !traces[0].Frequencies ? 0 : traces[0].Frequencies->size();
  // Rows [from, to) as text into `text`.
  const auto formatRows = [&](std::size_t from, std::size_t to, std::string& text) {
    // One scratch buffer is reused for every number; WriteGeneral returns how many characters it
    // wrote.
    char number[kGeneralTextCapacity];
    for (std::size_t i = from; i < to; ++i) {
      text.append(number, WriteGeneral(number, (*traces[0].Frequencies)[i]));
      for (const std::vector<double>& column : columns) {
        text += ',';
        // A column shorter than the table, or a NaN, leaves the field empty, but the comma is
        // still written so that fields stay aligned.
        if (i < column.size() && std::isfinite(column[i])) text.append(number, WriteGeneral(number, column[i]));
      }
      text += '\n';
    }
  };
  // Batches of about 16 Ki numbers; a big table's batches are formatted on
  // every worker thread and written in order.
  const std::size_t rowsPerBatch = std::max<std::size_t>(1, (std::size_t{1} << 14) / (1 + columns.size()));
  // Threads are used only from 2^18 numbers on: with 3 columns, 4 numbers per row, that is 65536
  // rows, in batches of 16384/4 = 4096 rows.
  const unsigned threads = rows * (1 + columns.size()) >= (std::size_t{1} << 18) ? WorkerThreadCount() : 1;
  FormatInOrder(
      (rows + rowsPerBatch - 1) / rowsPerBatch, threads,
      [&](std::size_t b, std::string& text) {
        const std::size_t from = b * rowsPerBatch;
        formatRows(from, std::min(rows, from + rowsPerBatch), text);
      },
      [&](const std::string& text) {
        // Reports whether the stream is still good after each batch.
        return static_cast<bool>(out.write(text.data(), static_cast<std::streamsize>(text.size())));
      });
  // Flushing makes write errors still held in the buffer show up in the returned state.
  out.flush();
  return static_cast<bool>(out);
}
