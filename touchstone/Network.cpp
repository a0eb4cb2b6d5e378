// SPDX-License-Identifier: GPL-3.0-or-later
#include "touchstone/Network.h"

#include <cmath>

void CTouchstone::ClearNetwork() {
  // Swapping with empty vectors releases the memory as well (clear() keeps the
  // capacity). Traces of any length go the same way, so a ragged network from
  // a malformed file is cleared as completely as a regular one.
  CFrequencyList().swap(Frequencies);
  std::vector<CTrace>().swap(Traces);
  MixedModePairs.clear();
}

int CTouchstone::PortCount() const {
  // Integer square root without trusting the rounding of std::sqrt for large
  // counts: start from the floating-point guess and correct it by one step.
  const auto traces = static_cast<unsigned long long>(Traces.size());
  auto ports = static_cast<unsigned long long>(std::sqrt(static_cast<double>(traces)));
  while (ports * ports > traces) --ports;
  while ((ports + 1) * (ports + 1) <= traces) ++ports;
  return static_cast<int>(ports);
}

std::size_t CTouchstone::BytesKept() const {
  std::size_t bytes = Frequencies.capacity() * sizeof(CFrequency) + Traces.capacity() * sizeof(CTrace);
  for (const CTrace& trace : Traces) bytes += trace.capacity() * sizeof(CDataset);
  return bytes;
}
