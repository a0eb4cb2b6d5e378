// SPDX-License-Identifier: GPL-3.0-or-later
// The Convert window's conversion of a whole network, in place: between
// single-ended and mixed-mode ports, to another reference impedance, and to
// another parameter kind (the formulas are in ParameterKinds.h).
//
// The steps run in this order, each only when asked for:
//   1. mixed mode from the given pairs, or back to single-ended;
//   2. renormalisation of S to another reference;
//   3. the kind: S, Y, Z, H or G (from any kind, through S).
// Every request is checked in full before any sample changes: a refusal
// (ConversionStatus) changes nothing. A converted network is in RI, as S to
// Z leaves it. A frequency point whose matrix has no answer in some step
// (a singular matrix), or that holds a value that is not a finite number,
// becomes NaN and is counted, as S to Z counts it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "netmath/SToZ.h"
#include "touchstone/Network.h"

enum class PortMode {
  kKeep,         // single-ended stays single-ended, mixed-mode stays mixed-mode
  kMixedMode,    // from the request's pairs
  kSingleEnded,  // from the request's pairs, or the network's own when there are none
};

struct CConversionRequest {
  PortMode Mode = PortMode::kKeep;
  std::vector<CPortPair> Pairs;
  std::optional<double> Reference;  // renormalise to this many ohms
  std::optional<int32_t> Kind;      // kKindS .. kKindG
};

// The refusal of the request for this network (kConverted when it can run),
// in the order the steps run: an incomplete network or a reference that is
// not > 0 first, then the mode, the renormalisation and the kind.
ConversionStatus CheckConversion(const CTouchstone& network, const CConversionRequest& request);

// Runs the request (see above). For S to Z the values are those of ConvertSToZ.
CConversionResult ApplyConversion(CTouchstone& network, const CConversionRequest& request);

// One step alone.
CConversionResult ConvertToKind(CTouchstone& network, int32_t kind);
CConversionResult RenormalizeS(CTouchstone& network, double reference);
CConversionResult ConvertToMixedMode(CTouchstone& network, const std::vector<CPortPair>& pairs);
CConversionResult ConvertToSingleEnded(CTouchstone& network, const std::vector<CPortPair>& pairs = {});
