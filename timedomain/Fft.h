// SPDX-License-Identifier: GPL-3.0-or-later
// The two inverse transforms the time-domain responses need, done by FFTW 3
// (fftw3.h stays inside Fft.cpp). Both are unscaled, as FFTW computes them:
//
//   InverseRealFft:    h[n] = sum over k = 0 ... P-1 of X_k e^{+2 pi j k n / P},
//                      X given for k = 0 ... P/2, the rest X_{P-k} = conj X_k
//   InverseComplexFft: x[n] = sum over k = 0 ... N-1 of X_k e^{+2 pi j k n / N}
//
// numpy's irfft and ifft are these divided by P or N.
//
// Plans are made once per length with FFTW_ESTIMATE (no measuring at run
// time) and kept; making a plan is not thread-safe in FFTW, so it happens
// under a lock, while running a kept plan on new buffers is safe from any
// thread.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>

// A buffer from fftw_malloc (aligned as FFTW's SIMD code wants), freed with
// fftw_free.
struct CFftwFree {
  void operator()(void* memory) const;
};
template <class T>
using CFftBuffer = std::unique_ptr<T[], CFftwFree>;

CFftBuffer<double> AllocateReal(std::size_t count);
CFftBuffer<std::complex<double>> AllocateComplex(std::size_t count);

// Every buffer passed in comes from Allocate... (FFTW needs the alignment its
// plans were made with).
//
// `spectrum` holds P/2 + 1 values and is overwritten (FFTW's complex-to-real
// transform works in its input); `out` receives P values. P even, at least 2.
void InverseRealFft(std::complex<double>* spectrum, double* out, std::size_t p);

// `in` and `out` hold N values each and may not overlap.
void InverseComplexFft(std::complex<double>* in, std::complex<double>* out, std::size_t n);
