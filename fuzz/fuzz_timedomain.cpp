// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the time-domain responses: any bytes are read as the
// window reads them (ragged traces, NaN, huge or crowded frequencies
// included), and every trace is transformed with the response, window and
// mode that the first byte picks. A refusal carries no curve; a curve has
// the length its mode gives: P/2 values low-pass (P the power of two at or
// above 8 times the points above 0 Hz), 8N values band-pass.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "timedomain/TimeDomain.h"
#include "touchstone/Reader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::size_t LowPassLength(std::size_t pointsAboveZero) {
  std::size_t p = 1;
  while (p < 8 * pointsAboveZero) p *= 2;
  return p / 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  CTimeDomainSettings settings;
  settings.Response = static_cast<TimeDomainResponse>(data[0] % 3);
  settings.Window = static_cast<TimeDomainWindow>((data[0] / 3) % 4);
  settings.BandPass = (data[0] / 12) % 2 == 1;
  settings.KaiserBeta = static_cast<double>(data[0] / 24);  // 0 ... 10
  CTouchstone network;
  LoadNetwork(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), network);
  for (std::size_t t = 0; t < network.Traces.size(); ++t) {
    const CTimeDomainResult result = TransformTrace(network, t, settings);
    if (result.Refused()) {
      Check(result.Curve.Values.empty());
      continue;
    }
    const std::size_t points = std::min(network.Traces[t].size(), network.Frequencies.size());
    const std::size_t above = points - (network.Frequencies[0].Frequency == 0.0 ? 1 : 0);
    Check(result.Curve.Values.size() == (settings.BandPass ? 8 * points : LowPassLength(above)));
    Check(result.Curve.TimeStep > 0);
  }
  return 0;
}
