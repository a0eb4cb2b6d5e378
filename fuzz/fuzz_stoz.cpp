// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the network conversions: any bytes are read (ragged,
// non-square, NaN, huge values included), then S to Z and Z11 with port 2
// shorted run on copies. A refusal must leave the network exactly as it was;
// a conversion must keep its shape, and what it writes must read back with
// its NaN and infinities in the same places.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

#include "netmath/SToZ.h"
#include "touchstone/Reader.h"
#include "touchstone/Writer.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool SameNetwork(const CTouchstone& a, const CTouchstone& b) {
  if (a.ParameterKind != b.ParameterKind || a.DataFormat != b.DataFormat ||
      a.Traces.size() != b.Traces.size() || a.Frequencies.size() != b.Frequencies.size())
    return false;
  for (std::size_t k = 0; k < a.Traces.size(); ++k) {
    if (a.Traces[k].size() != b.Traces[k].size()) return false;
    if (!a.Traces[k].empty() &&
        std::memcmp(a.Traces[k].data(), b.Traces[k].data(), a.Traces[k].size() * sizeof(CDataset)) != 0)
      return false;
  }
  return true;
}

// The same kind of value: NaN, the same infinity, or finite.
bool SameClass(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return true;
}

void CheckConversion(const CTouchstone& source, CTouchstone& network, const CConversionResult& result) {
  if (result.Status != ConversionStatus::kConverted) {
    Check(SameNetwork(source, network));
    return;
  }
  Check(network.ParameterKind == kKindZ && network.DataFormat == kFormatRI);
  Check(result.UnconvertedPoints >= 0 &&
        static_cast<std::size_t>(result.UnconvertedPoints) <= network.Frequencies.size());
  for (const CTrace& trace : network.Traces) Check(trace.size() == network.Frequencies.size());

  std::ostringstream text;
  Check(WriteTouchstone(network, text).Status == WriteStatus::kWritten);
  CTouchstone reread;
  Check(LoadNetwork(text.str(), reread).Status == ReadStatus::kComplete);
  Check(reread.ParameterKind == kKindZ && reread.DataFormat == kFormatRI);
  Check(reread.Traces.size() == network.Traces.size());
  for (std::size_t k = 0; k < network.Traces.size(); ++k) {
    Check(reread.Traces[k].size() == network.Traces[k].size());
    for (std::size_t i = 0; i < network.Traces[k].size(); ++i) {
      Check(SameClass(network.Traces[k][i].ValueA, reread.Traces[k][i].ValueA));
      Check(SameClass(network.Traces[k][i].ValueB, reread.Traces[k][i].ValueB));
    }
  }
}

}  // namespace

// Whatever the reader makes of the input, complete or stopped half-way (a
// ragged network), read as the window reads it (GHz S MA R 50 first).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CTouchstone source;
  LoadNetwork(std::string_view(reinterpret_cast<const char*>(data), size), source);

  CTouchstone sToZ = source;
  CheckConversion(source, sToZ, ConvertSToZ(sToZ));
  CTouchstone z11 = source;
  const CConversionResult result = ConvertToZ11Port2Short(z11);
  if (result.Status == ConversionStatus::kConverted) Check(z11.Traces.size() == 1);
  CheckConversion(source, z11, result);
  return 0;
}
