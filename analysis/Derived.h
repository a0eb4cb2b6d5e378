// SPDX-License-Identifier: GPL-3.0-or-later
// Quantities derived from complex network values: the value at a frequency
// between samples, port impedance, VSWR, return loss, the equivalent L or C,
// unwrapped phase and group delay. "No value" is std::nullopt for single
// values and NaN inside whole-trace results.
#pragma once

#include <cmath>
#include <complex>
#include <optional>
#include <span>
#include <vector>

using CComplex = std::complex<double>;

// Where f falls among ascending frequencies, by the rule of InterpolateAt:
// an exact hit on the sample at Index (the first one at f), or Weight of the
// way from sample Index - 1 to sample Index. Nothing outside first .. last
// (or for f NaN).
//   frequencies 1, 2, 2, 3: f = 2 -> Index 1 exact; f = 2.5 -> Index 3,
//   Weight 0.5; f = 1 -> Index 0 exact; f = 3.5 -> nothing
struct CFrequencyBracket {
  std::size_t Index = 0;
  bool Exact = true;
  double Weight = 0.0;
};
std::optional<CFrequencyBracket> BracketFrequency(std::span<const double> frequencies, double f);

// v0 + (v1 - v0) t: for complex values the real and imaginary parts each
// linearly.
template <typename Value>
Value InterpolateBetween(Value v0, Value v1, double t) {
  return v0 + (v1 - v0) * t;
}

// The value at frequency f: an exact hit gives that sample (the first one
// at f), a point between two samples the linear interpolation of the real
// and imaginary parts separately; f outside first .. last, or a neighbour
// that is not finite, gives nothing. Frequencies ascend.
//   samples (1, 1+1j), (3, 3-1j): f = 2 -> 2+0j, f = 3 -> 3-1j, f = 4 -> none
std::optional<CComplex> InterpolateAt(std::span<const double> frequencies, std::span<const CComplex> values,
                                      double f);
// The same rule for a real list (group delay at a marker).
std::optional<double> InterpolateAt(std::span<const double> frequencies, std::span<const double> values,
                                    double f);

// Index of the sample nearest to f (the lower one on a tie); 0 for an empty list.
std::size_t NearestSample(std::span<const double> frequencies, double f);

// Z = R (1 + Γ) / (1 - Γ); Γ = 1 (or a non-finite result) gives nothing.
//   R = 50: Γ = 0 -> 50, Γ = -1/3 -> 25, Γ = 1/3 -> 100, Γ = (1+2j)/5 -> 50+50j
std::optional<CComplex> PortImpedance(CComplex gamma, double reference);
// Γ = (Z - R) / (Z + R); Z = -R (or a non-finite result) gives nothing.
std::optional<CComplex> ImpedanceToGamma(CComplex impedance, double reference);

// (1 + |Γ|) / (1 - |Γ|); |Γ| >= 1 gives nothing.  |Γ| = 0.5 -> 3
std::optional<double> Vswr(CComplex gamma);
// -20 log10 |Γ| in dB; Γ = 0 gives nothing.  |Γ| = 0.1 -> 20
std::optional<double> ReturnLoss(CComplex gamma);

// The element with the reactance X at f Hz: L = X / ω for X > 0, C = -1 /
// (ω X) for X < 0, ω = 2π f. X = 0, f <= 0 or non-finite input: neither.
struct CEquivalentElement {
  std::optional<double> Inductance;   // henry
  std::optional<double> Capacitance;  // farad
};
CEquivalentElement EquivalentElement(double reactance, double frequencyHz);

// Phase in radians along increasing index with every jump of more than π
// replaced by its 2π complement (numpy.unwrap's rule). A non-finite value is
// NaN and is skipped: the phase continues from the next finite value.
std::vector<double> UnwrapPhase(std::span<const CComplex> values);

// dy/dx by numpy.gradient's rule on the actual x: second-order central
// differences inside (the uneven-spacing formula where the two steps differ),
// first-order one-sided differences at the ends. Runs of finite y are
// differentiated on their own (no difference is taken across a NaN); a run
// of one point gives NaN.
std::vector<double> Gradient(std::span<const double> x, std::span<const double> y);

// The group delay at one sample, from its neighbours alone: the value of
// GroupDelay(...)[index] up to rounding in the last digits (the unwrapped
// phase enters only through the steps to the neighbours), at the cost of
// three samples instead of all.
double GroupDelayAt(std::span<const double> frequencies, double hzPerUnit, std::span<const CComplex> values,
                    std::size_t index);

// Group delay τ = -dφ/dω in seconds, φ the unwrapped phase, ω = 2π f with f
// the frequencies times hzPerUnit. A pure delay e^{-jωτ} gives τ everywhere.
std::vector<double> GroupDelay(std::span<const double> frequencies, double hzPerUnit,
                               std::span<const CComplex> values);

inline bool Finite(CComplex value) { return std::isfinite(value.real()) && std::isfinite(value.imag()); }
inline std::optional<double> Valued(double value) {
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}
