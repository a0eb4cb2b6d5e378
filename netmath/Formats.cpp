// SPDX-License-Identifier: GPL-3.0-or-later
#include "netmath/Formats.h"
#include "netmath/SampleFormats.h"
#include "touchstone/VectorState.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "workers/Workers.h"

namespace {

// Below this many samples a conversion runs on the calling thread alone: a
// thread costs more than it saves (a 4-port 100,001-point network has 1.6
// million samples, converted in about 20 ms on one core).
constexpr std::size_t kParallelSamples = std::size_t{1} << 18;
constexpr std::size_t kSamplesPerTask = std::size_t{1} << 16;

// Runs range(trace, first, last) over every sample of every trace, in tasks
// of at most kSamplesPerTask samples of one trace, on the worker threads when
// the network is big. Each sample is converted on its own, so the split
// changes no bit of the result.
template <typename Range>
void ForEachRange(const CTouchstone& network, Range range) {
  std::size_t samples = 0;
  for (const CTrace& trace : network.Traces) samples += trace.size();
  if (samples < kParallelSamples || WorkerThreadCount() == 1) {
    for (std::size_t t = 0; t < network.Traces.size(); ++t) range(t, 0, network.Traces[t].size());
    return;
  }
  struct CTask {
    std::size_t Trace, First, Last;
  };
  std::vector<CTask> tasks;
  for (std::size_t t = 0; t < network.Traces.size(); ++t)
    for (std::size_t first = 0; first < network.Traces[t].size(); first += kSamplesPerTask)
      tasks.push_back({t, first, std::min(network.Traces[t].size(), first + kSamplesPerTask)});
  ParallelFor(tasks.size(), WorkerThreadCount(), [&](std::size_t i) {
    ClearUpperVectorState();
    range(tasks[i].Trace, tasks[i].First, tasks[i].Last);
  });
}

template <typename Step>
void ForEachSample(CTouchstone& network, Step step) {
  ForEachRange(network, [&](std::size_t t, std::size_t first, std::size_t last) {
    CDataset* samples = network.Traces[t].data();
    for (std::size_t i = first; i < last; ++i) step(samples[i]);
  });
}

template <typename Test>
bool AnySample(const CTouchstone& network, Test test) {
  std::atomic<bool> found{false};
  ForEachRange(network, [&](std::size_t t, std::size_t first, std::size_t last) {
    const CDataset* samples = network.Traces[t].data();
    for (std::size_t i = first; i < last && !found.load(std::memory_order_relaxed); ++i)
      if (test(samples[i])) found = true;
  });
  return found;
}

}  // namespace

void MaToRi(CTouchstone& network) {
  ClearUpperVectorState();
  ForEachSample(network, [](CDataset& sample) { sample = SampleMaToRi(sample); });
  network.DataFormat = kFormatRI;
}

bool MaToDb(CTouchstone& network) {
  ClearUpperVectorState();
  if (AnySample(network, [](const CDataset& sample) { return sample.ValueA == 0; })) return false;
  ForEachSample(network, [](CDataset& sample) { sample = SampleMaToDb(sample); });
  network.DataFormat = kFormatDB;
  return true;
}

void DbToMa(CTouchstone& network) {
  ClearUpperVectorState();
  ForEachSample(network, [](CDataset& sample) { sample = SampleDbToMa(sample); });
  network.DataFormat = kFormatMA;
}

bool RiToMa(CTouchstone& network) {
  ClearUpperVectorState();
  if (AnySample(network, [](const CDataset& s) { return s.ValueB != 0 && s.ValueA == 0; })) return false;
  ForEachSample(network, [](CDataset& sample) { sample = SampleRiToMa(sample); });
  network.DataFormat = kFormatMA;
  return true;
}

void DbToRi(CTouchstone& network) {
  DbToMa(network);
  MaToRi(network);
}

bool ConvertFormat(CTouchstone& network, int32_t format) {
  const int32_t from = network.DataFormat;
  if (from == format) return true;
  switch (format) {
    case kFormatMA:
      if (from == kFormatDB) DbToMa(network);
      else return RiToMa(network);
      return true;
    case kFormatDB:
      if (from == kFormatMA) return MaToDb(network);
      if (!RiToMa(network)) return false;
      if (MaToDb(network)) return true;
      MaToRi(network);
      return false;
    case kFormatRI:
      if (from == kFormatDB) DbToRi(network);
      else MaToRi(network);
      return true;
    default:
      return false;
  }
}
