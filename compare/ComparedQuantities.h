// SPDX-License-Identifier: GPL-3.0-or-later
// The compared files in the table of one quantity: after the network's
// columns, each file's columns for the same traces, on the network's
// frequencies. For a network with S21 shown, compared with sim.s2p:
//
//   Frequency (GHz),S21 group delay (s),sim.s2p: S21 group delay (s)
//
// A file's value at a network frequency follows the markers' rule:
//   - group delay and unwrapped phase are computed over the file's own
//     samples (a derivative and a running sum need its neighbours), then
//     interpolated linearly between its two samples round the frequency;
//   - every other quantity is computed from the file's complex value there,
//     its real and imaginary parts interpolated linearly.
// A file whose samples at 1 and 2 GHz are 1 and 1j gives, at 1.5 GHz, dB of
// |0.5 + 0.5j| = -3.0103, not the 0 dB that interpolating dB would give.
// Outside the file's first .. last frequency, and where there is no value,
// the field is empty.
#pragma once

#include <vector>

#include "analysis/Quantities.h"
#include "compare/ComparedFiles.h"
#include "graph/Render.h"  // CMarks
#include "touchstone/Network.h"

// The columns of the files shown beside `network` (of its kind), file by
// file, each file's traces in grid order; the reflection-only quantities
// take the files' reflection traces only. One value per frequency of the
// network.
std::vector<CQuantityColumn> ComparedQuantityColumns(const CComparedFiles& files, const CTouchstone& network,
                                                     CMarks marks, const CQuantity& quantity);
