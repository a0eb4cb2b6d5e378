// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AnalysisTrace.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "analysis/Derived.h"
#include "touchstone/TraceNames.h"

CComplex SampleToComplex(const CDataset& sample, int32_t format) {
  if (format == kFormatRI) return {sample.ValueA, sample.ValueB};
  const double magnitude = format == kFormatDB ? std::pow(10.0, sample.ValueA / 20.0) : sample.ValueA;
  const double angle = sample.ValueB * (std::numbers::pi / 180.0);
  return {magnitude * std::cos(angle), magnitude * std::sin(angle)};
}

double HzPerUnit(int32_t unit) {
  switch (unit) {
    case kUnitMHz: return 1e6;
    case kUnitKHz: return 1e3;
    case kUnitHz: return 1.0;
    default: return 1e9;
  }
}

std::optional<CComplex> CAnalysisTrace::Gamma(CComplex value) const {
  switch (Role) {
    case TraceRole::kReflection: return value;
    case TraceRole::kImpedance: return ImpedanceToGamma(value, Reference);
    case TraceRole::kOther: break;
  }
  return std::nullopt;
}

std::optional<CComplex> CAnalysisTrace::Impedance(CComplex value) const {
  switch (Role) {
    case TraceRole::kReflection: return PortImpedance(value, Reference);
    case TraceRole::kImpedance: return value;
    case TraceRole::kOther: break;
  }
  return std::nullopt;
}

namespace {

// Trace t of an N-port is a diagonal cell when t = i N + i, in either trace
// order (11, 21, 12, 22 or row by row): t is a multiple of N + 1.
bool Diagonal(std::size_t trace, int ports) { return ports > 0 && trace % (ports + 1) == 0; }

CAnalysisTrace MakeTrace(const CTouchstone& network, std::size_t t,
                         const std::shared_ptr<const std::vector<double>>& frequencies, std::size_t first = 0,
                         std::size_t count = SIZE_MAX, bool reflectionValuesOnly = false) {
  CAnalysisTrace trace;
  trace.Name = TraceName(network, t);
  trace.Frequencies = frequencies;
  trace.HzPerUnit = HzPerUnit(network.FrequencyUnit);
  trace.Reference = network.Reference;
  trace.Role = TraceRoleOf(network, t);
  const CTrace& samples = network.Traces[t];
  const std::size_t end = first + std::min(count, samples.size() - std::min(first, samples.size()));
  if (!reflectionValuesOnly || trace.IsReflection()) {
    trace.Values.reserve(end - std::min(first, end));
    for (std::size_t i = first; i < end; ++i) trace.Values.push_back(SampleToComplex(samples[i], network.DataFormat));
  }
  if (trace.IsReflection()) {
    // on the chart
  } else if (network.ParameterKind == kKindS) {
    trace.NotOnSmith = trace.Name + " is a transmission: the Smith chart shows reflections (S11, S22, ...)";
  } else {
    trace.NotOnSmith = trace.Name + " is not a reflection: the Smith chart shows S11, S22, ... or the Z of a 1-port";
  }
  return trace;
}

std::shared_ptr<const std::vector<double>> FrequencyList(const CTouchstone& network, std::size_t first = 0,
                                                         std::size_t count = SIZE_MAX) {
  auto frequencies = std::make_shared<std::vector<double>>();
  const std::size_t size = network.Frequencies.size();
  const std::size_t end = std::min(first, size) + std::min(count, size - std::min(first, size));
  frequencies->reserve(end - std::min(first, size));
  for (std::size_t i = std::min(first, size); i < end; ++i) frequencies->push_back(network.Frequencies[i].Frequency);
  return frequencies;
}

}  // namespace

TraceRole TraceRoleOf(const CTouchstone& network, std::size_t t) {
  const int ports = network.PortCount();
  if (network.ParameterKind == kKindS && Diagonal(t, ports)) return TraceRole::kReflection;
  if (network.ParameterKind == kKindZ && ports == 1) return TraceRole::kImpedance;
  return TraceRole::kOther;
}

std::vector<CAnalysisTrace> TracesOfNetwork(const CTouchstone& network, CMarks marks, bool reflectionValuesOnly) {
  std::vector<CAnalysisTrace> traces;
  const auto frequencies = FrequencyList(network);
  for (std::size_t t = 0; t < marks.size() && t < network.Traces.size(); ++t)
    if (marks[t]) traces.push_back(MakeTrace(network, t, frequencies, 0, SIZE_MAX, reflectionValuesOnly));
  return traces;
}

std::vector<CAnalysisTrace> TracesByIndex(const CTouchstone& network, std::span<const std::size_t> indices,
                                          std::size_t first, std::size_t count) {
  std::vector<CAnalysisTrace> traces;
  const auto frequencies = FrequencyList(network, first, count);
  for (std::size_t t : indices)
    if (t < network.Traces.size()) traces.push_back(MakeTrace(network, t, frequencies, first, count));
  return traces;
}
