// SPDX-License-Identifier: GPL-3.0-or-later
// Small networks built in code, shared by the tests of the core.
#pragma once

#include <utility>
#include <vector>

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

// A 1-port (one trace, S11) over the frequencies `f` in `unit`, its samples
// `values` in `format`.
inline CTouchstone OnePort(std::vector<double> f, CTrace values, int32_t unit, int32_t format) {
  CTouchstone n;
  n.FrequencyUnit = unit;
  n.DataFormat = format;
  for (double x : f) n.Frequencies.push_back({x});
  n.Traces.push_back(std::move(values));
  return n;
}
