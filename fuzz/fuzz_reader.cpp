// libFuzzer target for the Touchstone reader: any bytes must end in one of
// the read statuses, with a network that the rest of the program can walk,
// and the same bytes fed in small pieces must give exactly the same load.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

  // Messages exist exactly for the statuses that show one (the file reader
  // writes the out-of-memory message, which names the file).
  Check((result.Status == ReadStatus::kComplete || result.Status == ReadStatus::kOutOfMemory) ==
        result.Message.empty());
  // Counters match the lists; no trace outgrows the frequency list by more
  // than the record that failed half-way.
  Check(static_cast<std::size_t>(state.FrequencyCount) <= network.Frequencies.size());
  Check(network.Frequencies.size() <= static_cast<std::size_t>(state.FrequencyCount) + 1);
  for (const CTrace& trace : network.Traces) Check(trace.size() <= network.Frequencies.size());
  Check(state.LineCount >= 0 && state.OptionLineNumber <= state.LineCount);
  // A line holds at least one byte per line end, a stored pair at least four
  // bytes ("1 1 ", two samples when a 2.0 matrix mirrors it), a trace at
  // least two: memory follows the size of the input.
  Check(static_cast<std::size_t>(state.LineCount) <= size);
  Check(network.Traces.size() <= size / 2 + 1);
  std::size_t samples = 0;
  for (const CTrace& trace : network.Traces) samples += trace.size();
  Check(samples <= size / 2 + 1);
  Check(network.BytesKept() <= 64 * size + 4096);
  (void)network.PortCount();

  // The same bytes in pieces of 1 to 16 bytes, as a file arrives in chunks.
  CTouchstone pieces;
  CReaderState piecesState;
  piecesState.BeginLoad();
  CTouchstoneReader reader(pieces, piecesState, sink, size);
  const std::size_t step = size % 16 + 1;
  for (std::size_t at = 0; at < size && reader.Feed(bytes.substr(at, step)); at += step) {
  }
  const CReadResult piecesResult = reader.Finish();
  Check(piecesResult.Status == result.Status && piecesResult.Message == result.Message);
  Check(piecesState.LineCount == state.LineCount && piecesState.FrequencyCount == state.FrequencyCount &&
        piecesState.OptionLineNumber == state.OptionLineNumber);
  Check(pieces.Frequencies.size() == network.Frequencies.size() && pieces.Traces.size() == network.Traces.size());
  Check(pieces.Frequencies.empty() || std::memcmp(pieces.Frequencies.data(), network.Frequencies.data(),
                                                  network.Frequencies.size() * sizeof(CFrequency)) == 0);
  for (std::size_t t = 0; t < network.Traces.size(); ++t) {
    Check(pieces.Traces[t].size() == network.Traces[t].size());
    Check(network.Traces[t].empty() || std::memcmp(pieces.Traces[t].data(), network.Traces[t].data(),
                                                   network.Traces[t].size() * sizeof(CDataset)) == 0);
  }
  Check(pieces.Reference == network.Reference);
  return 0;
}
