// SPDX-License-Identifier: GPL-3.0-or-later
// The spectral windows of the time-domain transforms, equal to numpy's
// hanning, hamming and kaiser of the same length:
//
//   Hann     w(n) = 0.5  - 0.5  cos(2 pi n / (N - 1))
//   Hamming  w(n) = 0.54 - 0.46 cos(2 pi n / (N - 1))
//   Kaiser   w(n) = I0(beta sqrt(1 - (2n / (N - 1) - 1)^2)) / I0(beta)
//
// for n = 0 ... N - 1; a window of one point is [1]. Hann of 5 points is
// 0, 0.5, 1, 0.5, 0; Hamming of 5 points 0.08, 0.54, 1, 0.54, 0.08.
#pragma once

#include <cstddef>
#include <vector>

enum class TimeDomainWindow { kNone, kHann, kHamming, kKaiser };

// The modified Bessel function of the first kind, order 0, by its power
// series I0(x) = sum over k of ((x/2)^k / k!)^2 (Abramowitz and Stegun
// 9.6.12), summed until a term no longer changes the sum:
// I0(0) = 1, I0(1) = 1.2660658777520083, I0(6) = 67.23440697647798.
double BesselI0(double x);

// The symmetric window of `points` points (numpy's form above); "none" is all 1.
std::vector<double> SymmetricWindow(TimeDomainWindow window, std::size_t points, double kaiserBeta);

// The right half of the symmetric window of 2M + 1 points, w_k = W[M + k] for
// k = 0 ... M: 1 at 0 Hz (k = 0), falling toward the highest frequency (k = M).
std::vector<double> LowPassWindow(TimeDomainWindow window, std::size_t m, double kaiserBeta);
