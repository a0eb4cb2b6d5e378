// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/Load.h"

#include "touchstone/Reader.h"
#include "touchstone/TouchstoneFile.h"

namespace {

CLoadResult Unreadable(const std::string& path, const std::string& reason) {
  return {LoadStatus::kUnreadable, "Cannot open \"" + path + "\": " + reason + "."};
}

// The load's sink, passing the reader's progress and question on.
class CProgressSink final : public CFormatSink {
 public:
  CProgressSink(CTouchstone& network, const CLoadProgress& progress, const CTracesToKeep& keep, uint64_t total)
      : CFormatSink(network), progress_(progress), keep_(keep), total_(total) {}
  // A missing callback never cancels the read; otherwise a false return from it stops the read.
  bool OnProgress(uint64_t bytesRead) override { return !progress_ || progress_(bytesRead, total_); }
  std::vector<uint8_t> TracesToKeep(const CTouchstone& network) override {
    return keep_ ? keep_(network) : std::vector<uint8_t>{};
  }

 private:
  // These are references, not copies, so the sink must not outlive the callbacks given to
  // LoadTouchstoneFile.
  const CLoadProgress& progress_;
  const CTracesToKeep& keep_;
  uint64_t total_;
};

}  // namespace

// Only opens the file and reads no data; a failure carries the same message LoadTouchstoneFile
// would give.
CLoadResult CheckInputFile(const std::string& path) {
  CTouchstoneFile file;
  std::string reason;
  return file.Open(path, reason) ? CLoadResult{} : Unreadable(path, reason);
}

CLoadResult LoadTouchstoneFile(const std::string& path, CTouchstone& network, const CLoadProgress& progress,
                               const CTracesToKeep& keep) {
  CTouchstoneFile file;
  std::string reason;
  if (!file.Open(path, reason)) return Unreadable(path, reason);

  // The defaults are set before reading, so whatever the file's option line names replaces them.
  StartFromDefaults(network);
  CReaderState state;
  state.BeginLoad();
  CProgressSink sink(network, progress, keep, file.Size());
  const CReadResult result = file.Read(network, state, sink);
  if (result.Status != ReadStatus::kComplete) {
    // Only an out-of-memory failure clears the network; other refusals leave whatever was read in
    // place.
    if (result.Status == ReadStatus::kOutOfMemory) network.ClearNetwork();
    return {LoadStatus::kRefused, result.Message};
  }
  // A read that completes without a single frequency point is still refused.
  if (network.Frequencies.empty()) return {LoadStatus::kRefused, "List index out of bounds (0)"};
  return {};
}
