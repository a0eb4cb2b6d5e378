// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/AnalysisTrace.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "analysis/Derived.h"
#include "touchstone/TraceNames.h"
#include "workers/Workers.h"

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

std::shared_ptr<const std::vector<double>> FrequencyList(const CTouchstone& network, std::size_t first = 0,
                                                         std::size_t count = SIZE_MAX);

// The end of the samples [first, first + count) that `samples` has.
std::size_t SampleEnd(const CTrace& samples, std::size_t first, std::size_t count) {
  return first + std::min(count, samples.size() - std::min(first, samples.size()));
}

// Trace t's name, role and room for its samples [first, first + count);
// FillValues converts them.
CAnalysisTrace MakeTrace(const CTouchstone& network, std::size_t t,
                         const std::shared_ptr<const std::vector<double>>& frequencies, std::size_t first = 0,
                         std::size_t count = SIZE_MAX, bool reflectionValuesOnly = false) {
  CAnalysisTrace trace;
  trace.Name = TraceName(network, t);
  trace.Frequencies = frequencies;
  trace.HzPerUnit = HzPerUnit(network.FrequencyUnit);
  trace.Reference = network.Reference;
  trace.Role = TraceRoleOf(network, t);
  const std::size_t end = SampleEnd(network.Traces[t], first, count);
  if (!reflectionValuesOnly || trace.IsReflection()) trace.Values.reserve(end - std::min(first, end));
  if (trace.IsReflection()) {
    // on the chart
  } else if (network.ParameterKind == kKindS) {
    trace.NotOnSmith = trace.Name + " is a transmission: the Smith chart shows reflections (S11, S22, ...)";
  } else {
    trace.NotOnSmith = trace.Name + " is not a reflection: the Smith chart shows S11, S22, ... or the Z of a 1-port";
  }
  return trace;
}

// Fills the room MakeTrace made with the samples as complex values.
void FillValues(const CTouchstone& network, std::size_t t, std::size_t first, std::size_t count,
                bool reflectionValuesOnly, CAnalysisTrace& trace) {
  if (reflectionValuesOnly && !trace.IsReflection()) return;
  const CTrace& samples = network.Traces[t];
  for (std::size_t i = first, end = SampleEnd(samples, first, count); i < end; ++i)
    trace.Values.push_back(SampleToComplex(samples[i], network.DataFormat));
}

// The traces `indices` of the network from sample `first` on (at most
// `count`): made here, where their memory is taken, and filled on the worker
// threads when there are many samples (a trace a task; each value is
// converted as on one thread). A 4-port picture of S11..S44 of 100,001
// points converts 400,000 samples, a sine and a cosine each.
std::vector<CAnalysisTrace> MakeTraces(const CTouchstone& network, std::span<const std::size_t> indices,
                                       std::size_t first, std::size_t count, bool reflectionValuesOnly) {
  std::vector<CAnalysisTrace> traces;
  const auto frequencies = FrequencyList(network, first, count);
  std::size_t samples = 0;
  for (std::size_t t : indices) {
    traces.push_back(MakeTrace(network, t, frequencies, first, count, reflectionValuesOnly));
    samples += traces.back().Values.capacity();
  }
  constexpr std::size_t kParallelFrom = 100'000;
  const unsigned threads = samples >= kParallelFrom ? WorkerThreadCount() : 1;
  ParallelFor(traces.size(), threads, [&](std::size_t i) {
    FillValues(network, indices[i], first, count, reflectionValuesOnly, traces[i]);
  });
  return traces;
}

std::shared_ptr<const std::vector<double>> FrequencyList(const CTouchstone& network, std::size_t first,
                                                         std::size_t count) {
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
  std::vector<std::size_t> indices;
  for (std::size_t t = 0; t < marks.size() && t < network.Traces.size(); ++t)
    if (marks[t]) indices.push_back(t);
  return MakeTraces(network, indices, 0, SIZE_MAX, reflectionValuesOnly);
}

std::vector<CAnalysisTrace> TracesByIndex(const CTouchstone& network, std::span<const std::size_t> indices,
                                          std::size_t first, std::size_t count) {
  std::vector<std::size_t> present;
  for (std::size_t t : indices)
    if (t < network.Traces.size()) present.push_back(t);
  return MakeTraces(network, present, first, count, false);
}
