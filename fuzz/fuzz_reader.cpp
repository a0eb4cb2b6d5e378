// libFuzzer target for the Touchstone reader: any bytes must end in one of
// the read statuses, with a network that the rest of the program can walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/NullSink.h"
#include "touchstone/Reader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CTouchstone network;
  CReaderState state;
  CNullSink sink;
  state.BeginLoad();
  const CReadResult result = ReadTouchstone(bytes, network, state, sink);

  // Messages exist exactly for the statuses that show one.
  Check((result.Status == ReadStatus::kComplete) == result.Message.empty());
  // Counters match the lists; no trace outgrows the frequency list by more
  // than the record that failed half-way.
  Check(static_cast<std::size_t>(state.FrequencyCount) <= network.Frequencies.size());
  Check(network.Frequencies.size() <= static_cast<std::size_t>(state.FrequencyCount) + 1);
  for (const CTrace& trace : network.Traces) Check(trace.size() <= network.Frequencies.size());
  Check(state.LineCount >= 0 && state.OptionLineNumber <= state.LineCount);
  // A line holds at least one byte per line feed, a sample at least four
  // ("1 1 "), a trace at least two: memory follows the size of the input.
  Check(static_cast<std::size_t>(state.LineCount) <= size);
  Check(network.Traces.size() <= size / 2 + 1);
  std::size_t samples = 0;
  for (const CTrace& trace : network.Traces) samples += trace.size();
  Check(samples <= size / 4 + 1);
  Check(network.BytesKept() <= 64 * size + 4096);
  (void)network.PortCount();
  return 0;
}
