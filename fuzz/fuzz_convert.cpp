// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the Convert window's conversions: the bytes but the
// last three are read as a Touchstone file (ragged, odd port counts, NaN,
// huge values included; the seed files read as they are); the last three
// pick a request (mixed mode with one of the pairings, single-ended, a
// reference, a kind). A refusal must leave the network exactly as it was; a
// conversion must keep its shape and label it as asked. Then, on the network
// as read, mixed mode and back must give the same S at every point (M is
// orthonormal), and every kind and back where the matrices are well
// conditioned (every |S(i, j)| at most 0.5 / N).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "netmath/Conversion.h"
#include "netmath/Formats.h"
#include "touchstone/MixedModePorts.h"
#include "touchstone/Reader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SameNetwork(const CTouchstone& a, const CTouchstone& b) {
  if (a.ParameterKind != b.ParameterKind || a.DataFormat != b.DataFormat ||
      std::memcmp(&a.Reference, &b.Reference, sizeof(double)) != 0 || a.Traces.size() != b.Traces.size() ||
      a.Frequencies.size() != b.Frequencies.size() || a.MixedModePairs.size() != b.MixedModePairs.size())
    return false;
  for (std::size_t k = 0; k < a.Traces.size(); ++k) {
    if (a.Traces[k].size() != b.Traces[k].size()) return false;
    if (!a.Traces[k].empty() &&
        std::memcmp(a.Traces[k].data(), b.Traces[k].data(), a.Traces[k].size() * sizeof(CDataset)) != 0)
      return false;
  }
  return true;
}

CConversionRequest RequestFrom(const uint8_t* header, int ports) {
  CConversionRequest request;
  std::vector<CPortPair> across, neighbours, wrong;
  for (int k = 1; k <= ports / 2; ++k) {
    across.push_back({k, k + ports / 2});
    neighbours.push_back({2 * k - 1, 2 * k});
  }
  wrong = {{1, 1}};
  const std::vector<CPortPair>* pairings[] = {&across, &neighbours, &wrong};
  switch (header[0] % 4) {
    case 1: request.Mode = PortMode::kMixedMode; break;
    case 2: request.Mode = PortMode::kSingleEnded; break;
    case 3: request.Mode = PortMode::kMixedMode; break;
    default: break;
  }
  if (request.Mode != PortMode::kKeep) request.Pairs = *pairings[(header[0] / 4) % 3];
  if (header[0] & 0x80) request.Pairs.clear();
  static const double kReferences[] = {0.0, 75.0, 1.0, 50.0, -5.0, 1e-3, 1e6, 25.0};
  if (header[1] & 8) request.Reference = kReferences[header[1] % 8];
  if (header[2] < 6 * 40) request.Kind = static_cast<int32_t>(header[2] % 6);  // 5: no such kind
  return request;
}

bool Small(const CTouchstone& network, std::size_t point) {
  const auto n = static_cast<double>(network.PortCount());
  for (const CTrace& trace : network.Traces) {
    const CDataset& d = trace[point];
    if (!(std::hypot(d.ValueA, d.ValueB) <= 0.5 / n)) return false;
  }
  return true;
}

// The largest |value| of a point.
double Largest(const CTouchstone& network, std::size_t point) {
  double largest = 0;
  for (const CTrace& trace : network.Traces) largest = std::max(largest, std::hypot(trace[point].ValueA, trace[point].ValueB));
  return largest;
}

// `back` equals `source` (both in RI) at every point where `wellConditioned`
// holds and `back` has a number (a sum may overflow to infinity: NaN then),
// within `relative` of the point's largest value, or of `floor` if larger.
template <class Condition>
void CheckRoundTrip(const CTouchstone& source, const CTouchstone& back, double relative, double floor,
                    Condition&& wellConditioned) {
  Check(back.ParameterKind == kKindS && back.Traces.size() == source.Traces.size());
  for (std::size_t i = 0; i < source.Frequencies.size(); ++i) {
    if (!wellConditioned(i) || std::isnan(back.Traces.empty() ? 0.0 : back.Traces[0][i].ValueA)) continue;
    const double scale = std::max(Largest(source, i), floor);
    for (std::size_t k = 0; k < source.Traces.size(); ++k) {
      const CDataset &a = source.Traces[k][i], &b = back.Traces[k][i];
      Check(std::hypot(a.ValueA - b.ValueA, a.ValueB - b.ValueB) <= relative * scale);
    }
  }
}

void RoundTrips(const CTouchstone& read) {
  CTouchstone source = read;
  source.MixedModePairs.clear();
  if (source.ParameterKind != kKindS || CheckConversion(source, {}) != ConversionStatus::kConverted) return;
  ConvertFormat(source, kFormatRI);
  const int ports = source.PortCount();
  for (int32_t kind : {kKindY, kKindZ, kKindH, kKindG}) {
    if ((kind == kKindH || kind == kKindG) && ports != 2) continue;
    CTouchstone network = source;
    Check(ConvertToKind(network, kind).Status == ConversionStatus::kConverted);
    Check(ConvertToKind(network, kKindS).Status == ConversionStatus::kConverted);
    CheckRoundTrip(source, network, 1e-9, 1.0, [&](std::size_t i) { return Small(source, i); });
  }
  if (ports >= 2 && ports % 2 == 0) {
    std::vector<CPortPair> pairs;
    for (int k = 1; k <= ports / 2; ++k) pairs.push_back({ports / 2 + k, k});
    CTouchstone network = source;
    Check(ConvertToMixedMode(network, pairs).Status == ConversionStatus::kConverted);
    Check(IsMixedMode(network));
    Check(ConvertToSingleEnded(network).Status == ConversionStatus::kConverted);
    CheckRoundTrip(source, network, 1e-14, 1e-290, [&](std::size_t i) { return Largest(source, i) < 1e300; });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  CTouchstone source;
  LoadNetwork(std::string_view(reinterpret_cast<const char*>(data), size - 3), source);
  if (source.Traces.size() > 64) return 0;  // up to 8 ports: the time goes to the inputs, not the matrices

  const CConversionRequest request = RequestFrom(data + size - 3, source.PortCount());
  CTouchstone network = source;
  const CConversionResult result = ApplyConversion(network, request);
  Check(result.Status == CheckConversion(source, request));
  if (result.Status != ConversionStatus::kConverted) {
    Check(SameNetwork(source, network));
  } else {
    Check(network.DataFormat == kFormatRI && network.Traces.size() == source.Traces.size());
    for (const CTrace& trace : network.Traces) Check(trace.size() == network.Frequencies.size());
    Check(result.UnconvertedPoints >= 0 &&
          static_cast<std::size_t>(result.UnconvertedPoints) <= network.Frequencies.size());
    if (request.Kind && *request.Kind >= kKindS && *request.Kind <= kKindG) Check(network.ParameterKind == *request.Kind);
    if (request.Reference) Check(network.Reference == *request.Reference);
    if (request.Mode == PortMode::kMixedMode) Check(IsMixedMode(network));
    if (request.Mode == PortMode::kSingleEnded) Check(network.MixedModePairs.empty());
  }
  RoundTrips(source);
  return 0;
}
