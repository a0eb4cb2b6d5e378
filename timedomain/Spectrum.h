// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency samples of one trace brought onto the even grid that the
// inverse FFT needs.
//
// Low-pass: with M the number of samples above 0 Hz and f_max the highest
// frequency, the grid is f_k = k * df, df = f_max / M, k = 0 ... M. A sweep
// already on that grid (f_i = i * f_1 within 1e-9 relative, with or without
// a 0 Hz point) is used as it stands; any other sweep is interpolated,
// complex and linear, between its samples. The 0 Hz value is real: the real
// part of the sample at 0 Hz, or, without one, of the straight line through
// the two lowest samples, taken to 0 Hz. Example: 1 GHz -> 0.9 + 0.1j and
// 2 GHz -> 0.8 + 0.2j give X_0 = 1.0.
//
// Band-pass: N samples from f_min to f_max are interpolated onto N evenly
// spaced points f_min + i * (f_max - f_min) / (N - 1).
//
// The frequencies must rise strictly from 0 Hz or above and there must be
// at least 2 of them (see CheckSweep).
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

using CSpectrum = std::vector<std::complex<double>>;

// True when every frequency is finite, the first at least 0 and each one
// above the one before; false for fewer than 2.
bool CheckSweep(const std::vector<double>& frequencies);

// True when the positive frequencies are 1, 2, 3 ... times the lowest
// positive one, each within 1e-9 of it relative.
bool IsHarmonicSweep(const std::vector<double>& frequencies);

struct CEvenSpectrum {
  double Start = 0.0;  // frequency of Values[0]
  double Step = 0.0;   // spacing of the grid
  CSpectrum Values;
};

// X_0 ... X_M on the low-pass grid; X_0 real.
CEvenSpectrum LowPassSpectrum(const std::vector<double>& frequencies, const CSpectrum& samples);

// N values from f_min to f_max.
CEvenSpectrum BandPassSpectrum(const std::vector<double>& frequencies, const CSpectrum& samples);
