// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's conversions of the Convert window: --to-kind,
// --renormalize, --mixed-mode and --single-ended, read into one request for
// the core (netmath/Conversion.h), which runs them in its order: mixed mode
// or single-ended, renormalisation, kind.
#pragma once

#include <optional>
#include <string>

#include "netmath/Conversion.h"

// The texts of the options as given; nothing for an option not given.
struct CConvertOptionTexts {
  std::optional<std::string> Kind;       // s, y, z, h or g in any letter case
  std::optional<std::string> Reference;  // a number of ohms: "75", "1e2"
  std::optional<std::string> Pairs;      // "13,24", "12,34", "1-11,2-12"
  bool SingleEnded = false;

  bool Any() const { return Kind || Reference || Pairs || SingleEnded; }
};

// Reads the texts into `request`. A value that cannot be read at all ("x"
// for the kind, "abc" for the reference, "1,2" for the pairs) gives false
// and the usage message in `error`; a value that reads but that the network
// refuses (a reference of 0, pairs that miss a port) is for the core to
// refuse with the window's message.
bool ReadConvertOptions(const CConvertOptionTexts& texts, CConversionRequest& request, std::string& error);
