// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a file into a fresh network without a window, with the outcomes
// and messages of the window's Open: the defaults GHz, S, MA and 50 ohms,
// then the file's option line and data.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "touchstone/Network.h"

enum class LoadStatus {
  kLoaded,
  kUnreadable,  // "Cannot open "PATH": REASON."
  kRefused,     // "Reference Error.", "Unknown option line parameter(s).", a data or
                // format error, too little memory, or "List index out of bounds (0)"
                // for a file without data
};

struct CLoadResult {
  LoadStatus Status = LoadStatus::kLoaded;
  std::string Message;
};

// kLoaded when `path` names a regular file that can be opened for reading;
// otherwise kUnreadable with the message of LoadTouchstoneFile.
CLoadResult CheckInputFile(const std::string& path);

// Only regular files are read, as the window reads them: a folder, a named
// pipe or a device is unreadable ("Is a directory", "Is a named pipe"), so
// that a script never waits on a pipe nobody writes to.
// `progress(done, total)` hears of the bytes read as the reader reports
// them; returning false cancels the load (refused: "Loading cancelled at
// line N.").
// `keep`, when given, answers the reader's question which traces to keep
// (CReaderSink::TracesToKeep): a run that shows only some traces leaves the
// others empty and never writes their memory.
using CLoadProgress = std::function<bool(uint64_t done, uint64_t total)>;
using CTracesToKeep = std::function<std::vector<uint8_t>(const CTouchstone& network)>;
CLoadResult LoadTouchstoneFile(const std::string& path, CTouchstone& network,
                               const CLoadProgress& progress = {}, const CTracesToKeep& keep = {});
