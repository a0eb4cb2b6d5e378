// SPDX-License-Identifier: GPL-3.0-or-later
// Removing the first frequency point (typically 0 Hz, which keeps the
// frequency axis from becoming logarithmic).
#pragma once

#include "touchstone/Network.h"

// Removes the first frequency point and the first sample of every trace,
// whatever its frequency; a trace with no sample (a ragged network) is left
// as it is. Returns false, changing nothing, when there is no point to remove.
// Frequencies 0, 1, 2 with S11 samples a, b, c become 1, 2 with b, c.
bool RemoveFirstPoint(CTouchstone& network);
