// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/Load.h"

#include "touchstone/Reader.h"
#include "touchstone/TouchstoneFile.h"

namespace {

CLoadResult Unreadable(const std::string& path, const std::string& reason) {
  return {LoadStatus::kUnreadable, "Cannot open \"" + path + "\": " + reason + "."};
}

// The load's sink, passing the reader's progress on.
class CProgressSink final : public CFormatSink {
 public:
  CProgressSink(CTouchstone& network, const CLoadProgress& progress, uint64_t total)
      : CFormatSink(network), progress_(progress), total_(total) {}
  bool OnProgress(uint64_t bytesRead) override { return !progress_ || progress_(bytesRead, total_); }

 private:
  const CLoadProgress& progress_;
  uint64_t total_;
};

}  // namespace

CLoadResult CheckInputFile(const std::string& path) {
  CTouchstoneFile file;
  std::string reason;
  return file.Open(path, reason) ? CLoadResult{} : Unreadable(path, reason);
}

CLoadResult LoadTouchstoneFile(const std::string& path, CTouchstone& network,
                               const CLoadProgress& progress) {
  CTouchstoneFile file;
  std::string reason;
  if (!file.Open(path, reason)) return Unreadable(path, reason);

  StartFromDefaults(network);
  CReaderState state;
  state.BeginLoad();
  CProgressSink sink(network, progress, file.Size());
  const CReadResult result = file.Read(network, state, sink);
  if (result.Status != ReadStatus::kComplete) {
    if (result.Status == ReadStatus::kOutOfMemory) network.ClearNetwork();
    return {LoadStatus::kRefused, result.Message};
  }
  if (network.Frequencies.empty()) return {LoadStatus::kRefused, "List index out of bounds (0)"};
  return {};
}
