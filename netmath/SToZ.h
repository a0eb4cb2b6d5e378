// SPDX-License-Identifier: GPL-3.0-or-later
// S-parameters to Z-parameters in ohms, and the input impedance at port 1
// of a 2-port with port 2 shorted.
//
// With one real reference impedance R at every port,
//   Z = F^-1 (I - S)^-1 (S Zref + Zref) F,  Zref = R I,  F = I / sqrt(R),
// which equals R (I - S)^-1 (I + S) (Pozar, "Microwave Engineering", 4th ed.,
// section 4.3). A 1-port with S11 = 0.5 and R = 50 gives Z11 = 150 ohms.
//
// The S matrix of one frequency is element k = sample of trace k, so it
// follows the trace order: row by row for three or more ports, and the
// transpose of S for 2-port files (11, 21, 12, 22). With one real R the
// formula turns the transpose of S into the transpose of Z, so element k
// written back into trace k is the Z-parameter of trace k's own port pair
// in both layouts.
#pragma once

#include <cstdint>
#include <string>

#include "netmath/Complex.h"
#include "touchstone/Network.h"

enum class ConversionStatus {
  kConverted,
  kNotTwoPortS,    // Z11 with port 2 shorted of anything but a 4-trace S network
  kBadReference,   // R <= 0, or not a finite number
  kIncomplete,     // traces not N x N, or not one sample per frequency point each
  // The conversions of the Convert window (Conversion.h):
  kHybridNotTwoPort,   // H or G of anything but a 2-port
  kOddPortCount,       // mixed mode of an odd port count
  kRenormalizeNotS,    // renormalisation of anything but S-parameters
  kMixedModeNotS,      // mixed mode (either way) of anything but S-parameters
  kBadPairing,         // pairs that do not use every port exactly once
  kAlreadyMixedMode,   // mixed mode of a network that already is
  kNotMixedMode,       // single-ended of a network that is not mixed-mode, no pairs given
};

struct CConversionResult {
  ConversionStatus Status = ConversionStatus::kConverted;
  // Frequency points that could not be converted: every value of such a
  // point is NaN afterwards. A point counts when I - S is singular there
  // (a matched thru, a 1-port with S11 = 1; for Z11 also 1 + S22 = 0), or
  // when one of its samples is not a finite number.
  int64_t UnconvertedPoints = 0;
};

// The user's message for a refusal ("" for kConverted), and for converted
// networks with unconverted points ("" when there are none).
const char* ConversionRefusalText(ConversionStatus status);
std::string UnconvertedPointsText(int64_t points);

// Z of one frequency: `s` and `z` are N x N (the same N), R the reference.
// Done exactly as the formula above reads, with seven N x N temporaries.
// Returns false when I - S is singular; every element of z is NaN then.
bool SToZAtFrequency(const CComplexMatrix& s, CComplexMatrix& z, double reference);

// Converts the whole network in place: into RI first (as the format buttons
// would), then every frequency point; ParameterKind becomes Z, DataFormat RI.
// Refusals (kBadReference, kIncomplete) change nothing. The result is built
// completely before any sample changes. The points are shared among the
// machine's cores; each is computed alone, the same way wherever it runs,
// so the result never depends on how the work is split.
//
// Per point this is SToZAtFrequency's arithmetic without its products with
// the zeros of the diagonal matrices: the same values (a test compares them).
// A network with no traces is only relabelled (Z, RI).
CConversionResult ConvertSToZ(CTouchstone& network);

// Reduces a 2-port S network (4 traces, any format) to the 1-port Z network
// of Z11 with port 2 shorted, in RI:
//   Gamma = S11 - S21 S12 / (1 + S22),  Z11 = R (1 + Gamma) / (1 - Gamma).
// 1 + S22 = 0 makes Gamma NaN (counted in UnconvertedPoints). Refusals
// (kNotTwoPortS, kBadReference, kIncomplete) change nothing.
CConversionResult ConvertToZ11Port2Short(CTouchstone& network);

// `threads` workers for ConvertSToZ (0: WorkerThreadCount(), the program's knob);
// for the benchmark and the tests that check the split changes nothing.
void SetSToZThreads(unsigned threads);
