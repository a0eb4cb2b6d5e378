// SPDX-License-Identifier: GPL-3.0-or-later
// Small networks built in code, shared by the tests of the core.
#pragma once

#include "touchstone/Network.h"

// A 2-port of three frequency points 1, 2, 3 whose numbers count up 1, 2, 3 …
// in file order (S11, S21, S12, S22 per point): trace t at point i holds
// ValueA = 8i + 2t + 1 and ValueB = ValueA + 1. S11 reads 1/2, 9/10, 17/18.
inline CTouchstone CountingTwoPort() {
  CTouchstone network;
  network.Frequencies = {{1.0}, {2.0}, {3.0}};
  network.Traces.assign(4, CTrace{});
  double next = 1.0;
  for (int i = 0; i < 3; ++i) {
    for (CTrace& trace : network.Traces) {
      trace.push_back({next, next + 1.0});
      next += 2.0;
    }
  }
  return network;
}
