// SPDX-License-Identifier: GPL-3.0-or-later
#include "netmath/Conversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "netmath/Formats.h"
#include "netmath/ParameterKinds.h"
#include "touchstone/MixedModePorts.h"
#include "touchstone/TraceNames.h"
#include "touchstone/VectorState.h"
#include "workers/Workers.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A usable reference is above 0 and finite with a finite reciprocal: 1e-320 passes the first two
// tests, but 1/1e-320 overflows to infinity, so it is refused, and NaN fails r > 0.
bool ValidReference(double r) { return r > 0 && std::isfinite(r) && std::isfinite(1.0 / r); }

bool IsFinite(const CDataset& sample) { return std::isfinite(sample.ValueA) && std::isfinite(sample.ValueB); }

bool AllFinite(const std::vector<CDataset>& values) {
  for (const CDataset& value : values)
    if (!IsFinite(value)) return false;
  return true;
}

// A network is complete when it has N*N traces and each has one sample per frequency; for example,
// 3 ports need 9 traces.
bool Complete(const CTouchstone& network) {
  const auto ports = static_cast<std::size_t>(network.PortCount());
  if (ports * ports != network.Traces.size()) return false;
  for (const CTrace& trace : network.Traces)
    if (trace.size() != network.Frequencies.size()) return false;
  return true;
}

// H and G are the kinds that the converter builds only for 2-ports.
bool IsHybrid(int32_t kind) { return kind == kKindH || kind == kKindG; }

// Workers for `points` points of N ports: one below about a million complex
// multiply-adds (a thread costs more than it saves), else the worker knob.
unsigned WorkerCount(std::size_t points, std::size_t ports) {
  // The work is points times N^3: 1,001 points of 4 ports is 64,064, which gives one worker, while
  // 100,001 points of 4 ports is about 6.4 million, which gives the worker knob capped at the
  // point count.
  const double work = static_cast<double>(points) * static_cast<double>(ports * ports * ports);
  if (work < 1e6) return 1;
  return static_cast<unsigned>(std::min<std::size_t>(WorkerThreadCount(), points));
}

// Runs a converter made by `make()` (one per worker, as a converter keeps
// its own work memory) on the port matrix of every point: convert(in, out)
// with element (i, j) at i*N + j, gathered from the trace order. The results
// go into the network once all are made. A point with a value that is not
// finite, before or after, or whose conversion fails, becomes NaN; returns
// how many did. Each point is computed alone, the same way on any worker, so
// the result does not depend on the split.
template <class MakeConvert>
int64_t ConvertEachPoint(CTouchstone& network, MakeConvert&& make) {
  const int ports = network.PortCount();
  const auto n = static_cast<std::size_t>(ports);
  const std::size_t count = n * n, points = network.Frequencies.size();
  // trace[k] is the network trace holding matrix position k = i*N + j, so the converter always
  // sees row-major matrices, whatever the trace order.
  std::vector<std::size_t> trace(count);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) trace[i * n + j] = TraceOfPortPair(ports, i, j);
  // The results are stored trace by trace (trace t, point p at t*points + p), so each trace's
  // block is copied back in one piece at the end.
  std::vector<CDataset> result(count * points);
  const unsigned workers = WorkerCount(points, n);
  // Each worker has its own counter, so no two workers write the same one.
  std::vector<int64_t> failed(workers, 0);
  const auto run = [&](unsigned w) {  // a failed allocation here is thrown again by ParallelFor
    auto convert = make();
    std::vector<CDataset> in(count), out(count);
    // Worker w takes points [points*w/workers, points*(w+1)/workers): 10 points on 3 workers split
    // as 0-2, 3-5 and 6-9, and every point is taken exactly once.
    for (std::size_t p = points * w / workers; p < points * (w + 1) / workers; ++p) {
      for (std::size_t k = 0; k < count; ++k) in[k] = network.Traces[trace[k]][p];
      // convert is not called on a non-finite input, and a failed or non-finite output replaces
      // the whole matrix, not just the bad elements.
      if (!AllFinite(in) || !convert(in.data(), out.data()) || !AllFinite(out)) {
        out.assign(count, CDataset{kNaN, kNaN});
        ++failed[w];
      }
      for (std::size_t k = 0; k < count; ++k) result[trace[k] * points + p] = out[k];
    }
  };
  ParallelFor(workers, workers, [&](std::size_t w) { run(static_cast<unsigned>(w)); });
  for (std::size_t t = 0; t < count; ++t)
    std::copy(result.begin() + static_cast<std::ptrdiff_t>(t * points),
              result.begin() + static_cast<std::ptrdiff_t>((t + 1) * points), network.Traces[t].begin());
  int64_t total = 0;
  for (int64_t f : failed) total += f;
  return total;
}

// The pairs a single-ended step uses: the request's, or the network's own.
const std::vector<CPortPair>& SingleEndedPairs(const CTouchstone& network, const CConversionRequest& request) {
  // When the request has no pairs, the pairs stored on the network by an earlier mixed-mode step
  // are used.
  return request.Pairs.empty() ? network.MixedModePairs : request.Pairs;
}

// kConverted here only means that the mode step has no objection; later checks still run.
ConversionStatus CheckMode(const CTouchstone& network, const CConversionRequest& request) {
  if (request.Mode == PortMode::kKeep) return ConversionStatus::kConverted;
  const int ports = network.PortCount();
  if (network.ParameterKind != kKindS) return ConversionStatus::kMixedModeNotS;
  if (ports % 2 != 0) return ConversionStatus::kOddPortCount;
  if (request.Mode == PortMode::kMixedMode) {
    if (IsMixedMode(network)) return ConversionStatus::kAlreadyMixedMode;
    return PairingCoversPorts(request.Pairs, ports) ? ConversionStatus::kConverted : ConversionStatus::kBadPairing;
  }
  // This branch handles the single-ended request; its pairs may come from the network.
  const std::vector<CPortPair>& pairs = SingleEndedPairs(network, request);
  if (pairs.empty()) return ConversionStatus::kNotMixedMode;
  return PairingCoversPorts(pairs, ports) ? ConversionStatus::kConverted : ConversionStatus::kBadPairing;
}

}  // namespace

// Each check follows the order the steps run, and the first refusal is returned, so nothing
// changes on a refusal.
ConversionStatus CheckConversion(const CTouchstone& network, const CConversionRequest& request) {
  if (!Complete(network)) return ConversionStatus::kIncomplete;
  if (!ValidReference(network.Reference)) return ConversionStatus::kBadReference;
  if (const ConversionStatus mode = CheckMode(network, request); mode != ConversionStatus::kConverted)
    return mode;
  if (request.Reference) {
    if (!ValidReference(*request.Reference)) return ConversionStatus::kBadReference;
    // Renormalisation runs before the kind step, so the network's current kind must already be S.
    if (network.ParameterKind != kKindS) return ConversionStatus::kRenormalizeNotS;
  }
  // This refusal applies only when the kind really changes and either end is H or G.
  if (request.Kind && *request.Kind != network.ParameterKind &&
      (IsHybrid(*request.Kind) || IsHybrid(network.ParameterKind)) && network.PortCount() != 2)
    return ConversionStatus::kHybridNotTwoPort;
  return ConversionStatus::kConverted;
}

CConversionResult ApplyConversion(CTouchstone& network, const CConversionRequest& request) {
  ClearUpperVectorState();
  if (const ConversionStatus status = CheckConversion(network, request); status != ConversionStatus::kConverted)
    return {status};
  ConvertFormat(network, kFormatRI);  // into RI never refuses
  network.DataFormat = kFormatRI;
  CConversionResult result;
  const auto ports = static_cast<std::size_t>(network.PortCount());

  if (request.Mode == PortMode::kMixedMode) {
    const std::vector<CPortPair> pairs = request.Pairs;
    const CMixedModeMatrix m(pairs);
    // The mixed-mode transform itself never fails, so only points with non-finite samples become
    // NaN.
    result.UnconvertedPoints = ConvertEachPoint(network, [&] {
      return [&m](const CDataset* s, CDataset* smm) {
        m.ToMixedMode(s, smm);
        return true;
      };
    });
    // The pairs are stored so that a later single-ended request with no pairs can undo this step.
    network.MixedModePairs = pairs;
  } else if (request.Mode == PortMode::kSingleEnded) {
    const CMixedModeMatrix m(SingleEndedPairs(network, request));
    result.UnconvertedPoints = ConvertEachPoint(network, [&] {
      return [&m](const CDataset* smm, CDataset* s) {
        m.ToSingleEnded(smm, s);
        return true;
      };
    });
    network.MixedModePairs.clear();
  }

  // Asking for the current reference skips the step, and its count, entirely.
  if (request.Reference && *request.Reference != network.Reference) {
    const double from = network.Reference, reference = *request.Reference;
    // Each step overwrites UnconvertedPoints, but a point made NaN earlier is non-finite input
    // here and is counted again, so the last count covers it.
    result.UnconvertedPoints = ConvertEachPoint(network, [&] {
      // make() runs once per worker, so each worker gets its own converter and work memory;
      // mutable lets Renormalize use that memory.
      return [converter = CKindConverter(ports, from), reference](const CDataset* s, CDataset* out) mutable {
        return converter.Renormalize(s, reference, out);
      };
    });
    network.Reference = reference;
  }

  const int32_t from = network.ParameterKind;
  // A kind outside kKindS..kKindG, or the current kind, leaves the kind step out without a
  // refusal.
  if (request.Kind && *request.Kind != from && *request.Kind >= kKindS && *request.Kind <= kKindG) {
    const int32_t to = *request.Kind;
    // S to Z goes to ConvertSToZ, so its values match that routine exactly.
    if (from == kKindS && to == kKindZ) {
      result.UnconvertedPoints = ConvertSToZ(network).UnconvertedPoints;
    } else {
      // This is the reference after any renormalisation above.
      const double reference = network.Reference;
      result.UnconvertedPoints = ConvertEachPoint(network, [&] {
        return [converter = CKindConverter(ports, reference), s = std::vector<CDataset>(ports * ports), from,
                to](const CDataset* x, CDataset* out) mutable {
          if (from == kKindS) return converter.FromS(to, x, out);
          if (to == kKindS) return converter.ToS(from, x, out);
          // A non-S to non-S conversion goes through S in the per-worker buffer s; a non-finite S
          // fails the point before FromS sees it.
          return converter.ToS(from, x, s.data()) && AllFinite(s) && converter.FromS(to, s.data(), out);
        };
      });
      network.ParameterKind = to;
    }
  }
  return result;
}

// Each wrapper sets one field of the request, so the other steps keep their defaults and do not
// run.
CConversionResult ConvertToKind(CTouchstone& network, int32_t kind) {
  CConversionRequest request;
  request.Kind = kind;
  return ApplyConversion(network, request);
}

CConversionResult RenormalizeS(CTouchstone& network, double reference) {
  CConversionRequest request;
  request.Reference = reference;
  return ApplyConversion(network, request);
}

CConversionResult ConvertToMixedMode(CTouchstone& network, const std::vector<CPortPair>& pairs) {
  CConversionRequest request;
  request.Mode = PortMode::kMixedMode;
  request.Pairs = pairs;
  return ApplyConversion(network, request);
}

CConversionResult ConvertToSingleEnded(CTouchstone& network, const std::vector<CPortPair>& pairs) {
  CConversionRequest request;
  request.Mode = PortMode::kSingleEnded;
  request.Pairs = pairs;
  return ApplyConversion(network, request);
}
