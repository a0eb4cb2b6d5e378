// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/ComparedQuantities.h"

#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "analysis/Derived.h"
#include "compare/ComparedAnalysis.h"

namespace {

// NaN stands for a field with no value, which the table leaves empty.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The quantity of `trace` (frequencies in the network's unit) at each of `at`.
std::vector<double> QuantityAt(const CAnalysisTrace& trace, const CQuantity& quantity, std::span<const double> at) {
  std::vector<double> values;
  values.reserve(at.size());
  // A quantity without a per-sample function (group delay, unwrapped phase) is computed over all
  // of the file's samples and then interpolated; any other quantity is computed from the
  // interpolated complex value. Outside the file's range interpolation gives nothing, so the field
  // is NaN.
  if (quantity.OfSample == nullptr) {
    const std::vector<double> own = ComputeQuantity(quantity, trace);
    for (double f : at) values.push_back(InterpolateAt(trace.FrequencySpan(), own, f).value_or(kNaN));
    return values;
  }
  for (double f : at) {
    const std::optional<CComplex> value = InterpolateAt(trace.FrequencySpan(), trace.ValueSpan(), f);
    const double result = value ? quantity.OfSample(trace, *value) : kNaN;
    // A non-finite result, such as an infinite one, is stored as NaN too, so it also leaves the
    // field empty.
    values.push_back(std::isfinite(result) ? result : kNaN);
  }
  return values;
}

}  // namespace

std::vector<CQuantityColumn> ComparedQuantityColumns(const CComparedFiles& files, const CTouchstone& network,
                                                     CMarks marks, const CQuantity& quantity) {
  // One value per network frequency, in the network's unit, the unit in which
  // ComparedAnalysisTraces gives the files' frequencies.
  std::vector<double> frequencies;
  frequencies.reserve(network.Frequencies.size());
  for (const CFrequency& point : network.Frequencies) frequencies.push_back(point.Frequency);
  const std::vector<CAnalysisTrace> traces = ComparedAnalysisTraces(files, network, marks);
  std::vector<CQuantityColumn> columns;
  // Only traces that have the quantity get a column, titled from the trace name, as in "sim.s2p:
  // S21 group delay (s)".
  for (std::size_t t : TracesWithQuantity(traces, quantity))
    columns.push_back({QuantityColumnTitle(traces[t].Name, quantity), QuantityAt(traces[t], quantity, frequencies)});
  return columns;
}
