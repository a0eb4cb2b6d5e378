// SPDX-License-Identifier: GPL-3.0-or-later
// Time-domain responses of a trace: impulse, step and impedance profile
// (TDR of a reflection trace, TDT of a transmission trace).
//
// Low-pass (the default): the trace on the low-pass grid X_0 ... X_M (see
// Spectrum.h) is multiplied by the window w_0 ... w_M (w_0 = 1, see
// Windows.h), mirrored as conjugates into a Hermitian spectrum, zero-padded
// to P points, P the smallest power of two >= 8M, and transformed back with
// numpy.fft.irfft's scaling, so that the impulse sums to X_0 w_0:
//
//   h[n] = (1/P) sum over k of X_k w_k e^{2 pi j k n / P},   dt = 1 / (P df)
//
// Sample n stands for time n dt for n < P/2 and (n - P) dt above; the
// times 0 ... (P/2 - 1) dt are kept. The step is the running sum of h in
// time order from the earliest time -(P/2) dt (numpy: cumsum(fftshift(h))),
// so a short (S11 = -1 everywhere) steps to -1, an open to +1, a matched
// load stays at 0. The impedance profile is Z = R (1 + s) / (1 - s) with R
// the network's reference; s >= 1 has no value.
//
// Band-pass: the N samples on an even grid from f_min to f_max with spacing
// df, times the symmetric window of N points, zero-padded to 8N points; the
// impulse is |numpy.fft.ifft| of that (scaled by 1/(8N)), dt = 1 / (8N df),
// times 0 ... (8N - 1) dt (one period). Without 0 Hz information there is
// no step and no impedance profile in band-pass mode.
#pragma once

#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include "timedomain/Spectrum.h"
#include "timedomain/Windows.h"
#include "touchstone/Network.h"

enum class TimeDomainResponse { kImpulse, kStep, kImpedance };

struct CTimeDomainSettings {
  TimeDomainResponse Response = TimeDomainResponse::kImpulse;
  TimeDomainWindow Window = TimeDomainWindow::kKaiser;
  double KaiserBeta = 6.0;
  bool BandPass = false;
};

// What the transform needs to know about the trace besides its samples.
struct CTraceRole {
  std::string Name;            // "S21", named in every refusal
  bool Reflection = false;     // S11, S22 ...: the two ports of the pair are the same
  bool SParameters = true;     // the impedance profile reads S-parameters only
  double Reference = 50.0;     // ohms, for the impedance profile
};

struct CTimeDomainCurve {
  double TimeStep = 0.0;       // seconds from one value to the next
  std::vector<double> Values;  // value n belongs to time n * TimeStep; NaN: no value
};

struct CTimeDomainResult {
  std::string Refusal;  // empty when the curve was computed, else why not (naming the trace)
  CTimeDomainCurve Curve;
  bool Refused() const { return !Refusal.empty(); }
};

// The response of samples at frequencies in Hz.
CTimeDomainResult TransformSamples(const std::vector<double>& frequenciesHz, const CSpectrum& samples,
                                   const CTraceRole& role, const CTimeDomainSettings& settings);

// The response of one trace of a network, in whatever format and unit it
// holds its samples (a trace shorter than the frequency list uses the
// frequencies it has samples for).
CTimeDomainResult TransformTrace(const CTouchstone& network, std::size_t trace,
                                 const CTimeDomainSettings& settings);

// True when the trace pairs a port with itself: 11, 22, ... in the trace
// order of the network (21 and 12 are swapped only for 2-ports, which leaves
// the diagonal where it is: every (N + 1)-th trace).
bool IsReflectionTrace(int ports, std::size_t trace);

// Hertz per unit of the file's frequencies: GHz 1e9, MHz 1e6, KHz 1e3, Hz 1.
double HertzPerUnit(int32_t unit);

// The distance a time stands for at velocity factor vf, in metres: c vf t
// for a transmission trace, half of it for a reflection trace (the wave goes
// there and back). 1 ns, vf 0.66, reflection -> 0.0989 m.
double TimeToDistance(double seconds, double velocityFactor, bool reflection);

// "impulse", "step", "impedance (ohm)": the response's word in table headers.
const char* ResponseTitle(TimeDomainResponse response);
