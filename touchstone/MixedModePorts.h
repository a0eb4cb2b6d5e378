// SPDX-License-Identifier: GPL-3.0-or-later
// The ports of a mixed-mode network as text: the pairs it was made from
// ("1-3, 2-4"), the names of its ports (D1 D2 C1 C2) and the comment line
// with which a saved file documents both:
//
//   ! Mixed-mode: D1 D2 C1 C2 from pairs 1-3, 2-4
//
// The comment stands before the option line; reading it back gives the
// network its pairs again, so that the file converts back to single-ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "touchstone/Network.h"

// Reads a pairing as it is typed: pairs separated by commas, each pair
// either two single digits ("13") or two numbers with a dash ("1-11");
// blanks around the parts are fine: "13,24", "1-3, 2-4", "1-11,2-12".
// Returns false (pairs unchanged) for anything else, a port 0 included.
bool ParsePairing(std::string_view text, std::vector<CPortPair>& pairs);

// "1-3, 2-4": every pair with a dash, separated by a comma and a blank.
std::string PairingText(const std::vector<CPortPair>& pairs);

// True when the pairs use every port 1 .. `ports` exactly once (so `ports`
// is even and not 0).
bool PairingCoversPorts(const std::vector<CPortPair>& pairs, int ports);

// The network holds mixed-mode parameters: it has pairs, and they cover its ports.
bool IsMixedMode(const CTouchstone& network);

// The name of port `port` (from 1): "3" for a single-ended network, "D2" or
// "C1" for a mixed-mode one.
std::string PortName(const CTouchstone& network, int port);

// "! Mixed-mode: D1 D2 C1 C2 from pairs 1-3, 2-4" (no line end); "" for a
// single-ended network.
std::string MixedModeComment(const CTouchstone& network);

// Reads the pairs from a comment line as MixedModeComment writes it (from
// its "!" on; the letter case of "Mixed-mode" and the blanks may differ).
// Returns false, pairs unchanged, for any other comment.
bool ParseMixedModeComment(std::string_view comment, std::vector<CPortPair>& pairs);
