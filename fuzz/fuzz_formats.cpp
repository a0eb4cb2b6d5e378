// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the display formats and the writer: whatever the
// reader makes of the input is converted through every format, written, and
// must read back as the same network: every setting, and every number to 15
// significant digits (NaN and the infinities included).
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "netmath/Formats.h"
#include "touchstone/NumberText.h"
#include "touchstone/Reader.h"
#include "touchstone/Writer.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// `back`, read from the text written for `original`, is the number that
// text says: the same text, or the value the text reads as. The two differ
// where rounding to 15 digits crosses a notation boundary:
// 9.9999999999999991E-5 is written "1E-4" (it lies below 1E-4), which reads
// back as 0.0001, written "0.0001".
bool SameNumber(double back, double original) {
  char textA[kGeneralTextCapacity], textB[kGeneralTextCapacity];
  const char* const endA = WriteGeneral(textA, back);
  const char* const endB = WriteGeneral(textB, original);
  if (std::string_view(textA, static_cast<std::size_t>(endA - textA)) ==
      std::string_view(textB, static_cast<std::size_t>(endB - textB)))
    return true;
  double written = 0;
  const std::from_chars_result parsed = std::from_chars(textB, endB, written);
  return parsed.ec == std::errc() && parsed.ptr == endB && written == back;
}

void CheckRoundTrip(const CTouchstone& network) {
  std::ostringstream out;
  const CWriteResult written = WriteTouchstone(network, out);
  // A ragged network stops with the list error; nothing more to compare.
  bool ragged = false;
  for (const CTrace& trace : network.Traces) ragged |= trace.size() < network.Frequencies.size();
  Check((written.Status == WriteStatus::kListError) == ragged);
  if (ragged) return;
  Check(written.Status == WriteStatus::kWritten);
  // NaN and the infinities are written "NaN", "Inf", "-Inf" and read back
  // as such, so they compare like every other number.
  CTouchstone back;
  const CReadResult read = LoadNetwork(out.str(), back);
  Check(read.Status == ReadStatus::kComplete);
  Check(back.FrequencyUnit == network.FrequencyUnit);
  Check(back.ParameterKind == network.ParameterKind);
  Check(back.DataFormat == network.DataFormat);
  Check(SameNumber(back.Reference, network.Reference));
  Check(back.Frequencies.size() == network.Frequencies.size());
  Check(back.Traces.size() == network.Traces.size());
  for (std::size_t i = 0; i < network.Frequencies.size(); ++i)
    Check(SameNumber(back.Frequencies[i].Frequency, network.Frequencies[i].Frequency));
  for (std::size_t k = 0; k < network.Traces.size(); ++k) {
    // Traces longer than the frequency list keep only what records hold.
    Check(back.Traces[k].size() == network.Frequencies.size());
    for (std::size_t i = 0; i < network.Frequencies.size(); ++i) {
      Check(SameNumber(back.Traces[k][i].ValueA, network.Traces[k][i].ValueA));
      Check(SameNumber(back.Traces[k][i].ValueB, network.Traces[k][i].ValueB));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CTouchstone network;
  if (LoadNetwork(bytes, network).Status != ReadStatus::kComplete) return 0;
  CheckRoundTrip(network);
  // Every route between the three forms, each followed by a round trip.
  for (int32_t format : {kFormatDB, kFormatRI, kFormatMA, kFormatRI, kFormatDB, kFormatMA}) {
    const int32_t before = network.DataFormat;
    const bool converted = ConvertFormat(network, format);
    Check(network.DataFormat == (converted ? format : before));
    CheckRoundTrip(network);
  }
  return 0;
}
