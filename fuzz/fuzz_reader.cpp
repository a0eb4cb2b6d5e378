// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the Touchstone reader: any bytes must end in one of
// the read statuses, with a network that the rest of the program can walk;
// the same bytes fed in small pieces, and read on three threads with tasks
// of a few bytes (so that task borders fall everywhere), must give exactly
// the same load.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "fuzz/NullSink.h"
#include "touchstone/Reader.h"
#include "touchstone/ReaderLoad.h"
#include "workers/Workers.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Two loads left the same network and state, to the bit.
void CheckSameLoad(const CTouchstone& a, const CReaderState& aState, const CReadResult& aResult, const CTouchstone& b,
                   const CReaderState& bState, const CReadResult& bResult) {
  Check(aResult.Status == bResult.Status && aResult.Message == bResult.Message);
  Check(aState.LineCount == bState.LineCount && aState.FrequencyCount == bState.FrequencyCount &&
        aState.OptionLineNumber == bState.OptionLineNumber && aState.NextTrace == bState.NextTrace &&
        aState.InNoiseBlock == bState.InNoiseBlock);
  Check(a.Frequencies.size() == b.Frequencies.size() && a.Traces.size() == b.Traces.size());
  Check(a.Frequencies.empty() ||
        std::memcmp(a.Frequencies.data(), b.Frequencies.data(), a.Frequencies.size() * sizeof(CFrequency)) == 0);
  for (std::size_t t = 0; t < a.Traces.size(); ++t) {
    Check(a.Traces[t].size() == b.Traces[t].size());
    Check(a.Traces[t].empty() ||
          std::memcmp(a.Traces[t].data(), b.Traces[t].data(), a.Traces[t].size() * sizeof(CDataset)) == 0);
  }
  Check(std::memcmp(&a.Reference, &b.Reference, sizeof(double)) == 0 && a.FrequencyUnit == b.FrequencyUnit &&
        a.ParameterKind == b.ParameterKind);
}

// Keeps the traces whose number plus the input's size is not a multiple of
// 3 (so which traces go changes with the input), and tells whether it was
// asked.
class CKeepingSink : public CNullSink {
 public:
  explicit CKeepingSink(std::size_t size) : size_(size) {}
  std::vector<uint8_t> TracesToKeep(const CTouchstone& network) override {
    Asked = true;
    std::vector<uint8_t> keep(network.Traces.size());
    for (std::size_t t = 0; t < keep.size(); ++t) keep[t] = (t + size_) % 3 != 0;
    return keep;
  }
  bool Keeps(std::size_t trace) const { return !Asked || (trace + size_) % 3 != 0; }
  bool Asked = false;

 private:
  std::size_t size_;
};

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
  CheckSameLoad(network, state, result, pieces, piecesState, piecesResult);

  // Three threads, tasks of a 48th of the input or so: about eight task windows per input,
  // their borders falling anywhere as the inputs vary; for inputs of odd size every list
  // in one region of huge pages. A third of the traces are not kept: once the reader
  // has asked, they end empty, and everything else is as in the first load.
  SetWorkerThreadCount(3);
  SetParallelReadSettings({size / 48 + size % 7 + 1, 1, size % 2 == 1 ? std::size_t{1} : 0});
  CTouchstone parallel;
  CReaderState parallelState;
  parallelState.BeginLoad();
  CKeepingSink keeping(size);
  const CReadResult parallelResult = ReadTouchstone(bytes, parallel, parallelState, keeping);
  SetParallelReadSettings({});
  SetWorkerThreadCount(0);
  for (std::size_t t = 0; t < network.Traces.size(); ++t)
    if (!keeping.Keeps(t)) CTrace().swap(network.Traces[t]);
  CheckSameLoad(network, state, result, parallel, parallelState, parallelResult);
  return 0;
}
