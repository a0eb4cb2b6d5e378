// SPDX-License-Identifier: GPL-3.0-or-later
// The one loaded network: option-line settings, the frequency list and one
// trace of complex samples per port pair.
//
// Storage: every trace is one contiguous std::vector of samples, the
// frequency list one contiguous vector of doubles. A 4-port file of 100,001
// points therefore costs 16 traces x 100,001 x 16 bytes plus 8 bytes per
// frequency, with no allocation per sample or per frequency point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "workers/ListMemory.h"

// Option-line codes, compared with == as plain integers.
enum : int32_t { kUnitGHz = 0, kUnitMHz = 1, kUnitKHz = 2, kUnitHz = 3 };
enum : int32_t { kKindS = 0, kKindY = 1, kKindZ = 2, kKindH = 3, kKindG = 4 };
enum : int32_t { kFormatMA = 0, kFormatDB = 1, kFormatRI = 2 };

// One complex sample; its meaning depends on CTouchstone::DataFormat:
// MA (magnitude, degrees), DB (20*log10 magnitude, degrees), RI (re, im).
struct CDataset {
  double ValueA = 0.0;
  double ValueB = 0.0;
};

// One frequency point, in the file's unit, never scaled.
struct CFrequency {
  double Frequency = 0.0;
};

using CTrace = std::vector<CDataset, CListAllocator<CDataset>>;
using CFrequencyList = std::vector<CFrequency, CListAllocator<CFrequency>>;

// One differential pair of single-ended ports (numbered from 1): port 1 the
// positive and port 3 the negative line of pair "1-3".
struct CPortPair {
  int Positive = 0;
  int Negative = 0;
};

class CTouchstone {
 public:
  int32_t FrequencyUnit = kUnitGHz;
  int32_t ParameterKind = kKindS;
  int32_t DataFormat = kFormatMA;
  double Reference = 0.0;

  CFrequencyList Frequencies;
  std::vector<CTrace> Traces;  // trace order = pair order of a frequency record

  // Empty for single-ended ports. Otherwise the network holds mixed-mode
  // parameters made from these pairs: with P pairs, port k (from 1) is the
  // differential mode D k of pair k for k <= P and the common mode C (k - P)
  // after that, so a 4-port from pairs 1-3, 2-4 has the ports D1 D2 C1 C2.
  std::vector<CPortPair> MixedModePairs;

  // Frees every frequency point, sample and trace and forgets the mixed-mode
  // pairs; keeps the four settings.
  void ClearNetwork();

  // Integer part of the square root of the trace count: 0, 1, 4, 9, 16
  // traces give 0, 1, 2, 3, 4 ports; 5 traces (a malformed file) give 2.
  int PortCount() const;

  // Bytes held by the frequency list and the traces (capacity, not size):
  // what a loaded network keeps in memory.
  std::size_t BytesKept() const;
};
