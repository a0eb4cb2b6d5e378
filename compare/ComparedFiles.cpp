// SPDX-License-Identifier: GPL-3.0-or-later
#include "compare/ComparedFiles.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "touchstone/Load.h"
#include "touchstone/NumberText.h"
#include "touchstone/TraceNames.h"

// Everything after the last slash or backslash: "C:\data\sim.s2p" gives "sim.s2p", a path without
// either comes back whole, and a trailing separator gives an empty name.
std::string FileNameOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

CCompareResult Full(const std::string& path) {
  return {CompareStatus::kFull, "At most " + std::to_string(kMaxComparedFiles) +
                                    " files can be compared: \"" + path + "\" is not added."};
}

}  // namespace

// The reader's unreadable message passes through as it is, while a refused one gets the path in
// front; a loaded network goes to the other overload, which checks the limit again and the kind.
CCompareResult CComparedFiles::Add(const std::string& path, int32_t kind,
                                   const CCompareProgress& progress) {
  if (files_.size() >= kMaxComparedFiles) return Full(path);  // before reading a byte
  CTouchstone network;
  const CLoadResult load = LoadTouchstoneFile(path, network, progress);
#if defined(__GLIBC__)
  // The read's buffers (on the reader's threads too) are free again; hand
  // them back, so that a compared file keeps little more than its network.
  malloc_trim(0);
#endif
  switch (load.Status) {
    case LoadStatus::kLoaded: break;
    case LoadStatus::kUnreadable: return {CompareStatus::kUnreadable, load.Message};
    case LoadStatus::kRefused: return {CompareStatus::kRefused, path + ": " + load.Message};
  }
  return Add(path, std::move(network), kind);
}

CCompareResult CComparedFiles::Add(const std::string& path, CTouchstone network, int32_t kind) {
  // Repeated here because this overload is also called directly with a network already read.
  if (files_.size() >= kMaxComparedFiles) return Full(path);
  auto file = std::make_unique<CComparedFile>();
  file->Network = std::move(network);
  // A file of another kind returns before anything is pushed, so the list and its colours stay as
  // they were.
  if (file->Network.ParameterKind != kind)
    return {CompareStatus::kOtherKind,
            path + ": the file holds " + ParameterLetter(file->Network.ParameterKind) +
                "-parameters and the network " + ParameterLetter(kind) +
                "-parameters; only files of the same kind can be compared."};
  file->Path = path;
  file->Name = FileNameOf(path);
  // The index is the number of files already added, below kMaxComparedFiles by the check above, so
  // it is always within the palette; after Clear the colours start again at orange.
  file->Color = kComparePalette[files_.size()];
  files_.push_back(std::move(file));
  // A default result is kAdded with an empty message.
  return {};
}

std::string CComparedFiles::LegendText(std::size_t i, double reference) const {
  const CComparedFile& file = *files_[i];
  // The references are compared exactly: a 75 Ω file beside a 50 Ω network reads "sim.s2p (75 Ω)",
  // and an equal one shows its name alone.
  if (file.Network.Reference == reference) return file.Name;
  return file.Name + " (" + FormatGeneral(file.Network.Reference) + " \u03A9)";
}
