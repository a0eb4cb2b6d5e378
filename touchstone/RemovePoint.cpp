// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/RemovePoint.h"

bool RemoveFirstPoint(CTouchstone& network) {
  if (network.Frequencies.empty()) return false;
  network.Frequencies.erase(network.Frequencies.begin());
  for (CTrace& trace : network.Traces) {
    // A trace that is already empty is skipped, so no other trace loses a sample it does not have.
    if (!trace.empty()) trace.erase(trace.begin());
  }
  return true;
}
