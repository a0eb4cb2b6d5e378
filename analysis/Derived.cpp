// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Derived.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The index of the first frequency >= f, found by bisection.
std::size_t LowerIndex(std::span<const double> frequencies, double f) {
  // Needs ascending frequencies. An f above the last gives the list's size, and a NaN f gives 0
  // because every comparison with NaN is false.
  return static_cast<std::size_t>(std::lower_bound(frequencies.begin(), frequencies.end(), f) -
                                  frequencies.begin());
}

// Shared by both InterpolateAt overloads. Only the first min(sizes) frequencies are bracketed, so
// the indices i and i - 1 always exist in `values` too.
template <typename Value>
std::optional<Value> Interpolate(std::span<const double> frequencies, std::span<const Value> values,
                                 double f) {
  const std::optional<CFrequencyBracket> at =
      BracketFrequency(frequencies.first(std::min(frequencies.size(), values.size())), f);
  if (!at) return std::nullopt;
  const std::size_t i = at->Index;
  // An exact hit covers Index 0, so values[i - 1] is read only with i >= 1. Example: frequencies
  // 1, 3 with values 1+1j, 3-1j and f = 2 give Index 1 and Weight 0.5, which yields 2+0j.
  const Value result = at->Exact ? values[i] : InterpolateBetween(values[i - 1], values[i], at->Weight);
  // Finite takes a complex number and std::isfinite a double; `if constexpr` compiles only the
  // branch of the instantiated type. A NaN neighbour makes the result NaN, which gives nothing
  // here.
  if constexpr (std::is_same_v<Value, CComplex>) {
    if (!Finite(result)) return std::nullopt;
  } else {
    if (!std::isfinite(result)) return std::nullopt;
  }
  return result;
}

}  // namespace

std::optional<CFrequencyBracket> BracketFrequency(std::span<const double> frequencies, double f) {
  const std::size_t n = frequencies.size();
  // The range test also rejects NaN, because its comparisons fail. Past it, lower_bound lands on 0
  // .. n - 1, and the min is a further guard.
  if (n == 0 || !std::isfinite(f) || f < frequencies[0] || f > frequencies[n - 1]) return std::nullopt;
  const std::size_t i = std::min(LowerIndex(frequencies, f), n - 1);
  // lower_bound returns the first of equal frequencies, so duplicates hit their first sample.
  // Index 0 can only mean f equals the first frequency.
  if (frequencies[i] == f || i == 0) return CFrequencyBracket{i, true, 0.0};
  const double f0 = frequencies[i - 1], f1 = frequencies[i];
  // Here frequencies[i - 1] < f < frequencies[i], so the divisor is positive and Weight lies in
  // (0, 1).
  return CFrequencyBracket{i, false, (f - f0) / (f1 - f0)};
}

std::optional<CComplex> InterpolateAt(std::span<const double> frequencies, std::span<const CComplex> values,
                                      double f) {
  return Interpolate(frequencies, values, f);
}

std::optional<double> InterpolateAt(std::span<const double> frequencies, std::span<const double> values,
                                    double f) {
  return Interpolate(frequencies, values, f);
}

// Example: for frequencies 1 and 3 with f = 2, i is 1 and the distances are 1 and 1, so the tie
// picks index 0.
std::size_t NearestSample(std::span<const double> frequencies, double f) {
  if (frequencies.empty()) return 0;
  const std::size_t i = LowerIndex(frequencies, f);
  if (i == 0) return 0;
  if (i >= frequencies.size()) return frequencies.size() - 1;
  return f - frequencies[i - 1] <= frequencies[i] - f ? i - 1 : i;
}

std::optional<CComplex> PortImpedance(CComplex gamma, double reference) {
  // Only Γ exactly 1 divides by zero. A Γ close to 1 can overflow instead, and Finite catches
  // that.
  if (gamma == CComplex(1.0, 0.0)) return std::nullopt;
  const CComplex z = reference * (1.0 + gamma) / (1.0 - gamma);
  return Finite(z) ? std::optional<CComplex>(z) : std::nullopt;
}

std::optional<CComplex> ImpedanceToGamma(CComplex impedance, double reference) {
  const CComplex sum = impedance + reference;
  if (sum == CComplex(0.0, 0.0)) return std::nullopt;
  const CComplex gamma = (impedance - reference) / sum;
  return Finite(gamma) ? std::optional<CComplex>(gamma) : std::nullopt;
}

std::optional<double> Vswr(CComplex gamma) {
  const double magnitude = std::abs(gamma);
  // Written as !(m < 1) so that a NaN magnitude is rejected too.
  if (!(magnitude < 1.0)) return std::nullopt;
  return (1.0 + magnitude) / (1.0 - magnitude);
}

std::optional<double> ReturnLoss(CComplex gamma) {
  const double magnitude = std::abs(gamma);
  // A magnitude of 0 would make the loss infinite. NaN and infinity are rejected as well.
  if (!(magnitude > 0.0) || !std::isfinite(magnitude)) return std::nullopt;
  return -20.0 * std::log10(magnitude);
}

CEquivalentElement EquivalentElement(double reactance, double frequencyHz) {
  CEquivalentElement element;
  const double omega = 2.0 * std::numbers::pi * frequencyHz;
  // The negated test also catches a NaN ω. With X = 0 both fields stay empty. Example: X = 100 Ω
  // at 1 GHz gives L ≈ 15.9 nH; X = -100 Ω gives C ≈ 1.59 pF.
  if (!(omega > 0.0) || !std::isfinite(omega) || !std::isfinite(reactance)) return element;
  if (reactance > 0.0) element.Inductance = Valued(reactance / omega);
  if (reactance < 0.0) element.Capacitance = Valued(-1.0 / (omega * reactance));
  return element;
}

std::vector<double> UnwrapPhase(std::span<const CComplex> values) {
  // Prefilled with NaN, so a skipped non-finite sample stays NaN in the result.
  std::vector<double> phase(values.size(), std::nan(""));
  constexpr double kPi = std::numbers::pi, kTwoPi = 2.0 * std::numbers::pi;
  bool started = false;
  // previousRaw is the raw angle of the last finite sample, so the step over a skipped sample is
  // measured from it. correction accumulates multiples of 2π.
  double previousRaw = 0.0, correction = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!Finite(values[i])) continue;
    const double raw = std::arg(values[i]);
    if (started) {
      // numpy.unwrap: the step taken into (-π, π], a step of exactly -π kept
      // as -π only when the raw step was negative.
      const double step = raw - previousRaw;
      // fmod keeps the sign of its argument, hence the added 2π. Example: raw 3.0 then -3.0 gives
      // step -6.0 and modular ≈ 0.283, so correction becomes 2π and the phase is ≈ 3.283.
      double modular = std::fmod(step + kPi, kTwoPi);
      if (modular < 0.0) modular += kTwoPi;
      modular -= kPi;
      if (modular == -kPi && step > 0.0) modular = kPi;
      if (std::abs(step) >= kPi) correction += modular - step;
    }
    phase[i] = raw + correction;
    previousRaw = raw;
    started = true;
  }
  return phase;
}

std::vector<double> Gradient(std::span<const double> x, std::span<const double> y) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<double> slope(n, std::nan(""));
  std::size_t start = 0;
  while (start < n) {
    // A non-finite y leaves its slope NaN and splits the runs.
    if (!std::isfinite(y[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;  // one past the run of finite values
    while (end < n && std::isfinite(y[end])) ++end;
    // Ends use first-order one-sided differences; a run of one point keeps NaN.
    if (end - start >= 2) {
      slope[start] = (y[start + 1] - y[start]) / (x[start + 1] - x[start]);
      slope[end - 1] = (y[end - 1] - y[end - 2]) / (x[end - 1] - x[end - 2]);
      for (std::size_t i = start + 1; i + 1 < end; ++i) {
        const double h1 = x[i] - x[i - 1], h2 = x[i + 1] - x[i];
        // The test is exact equality. With h1 = h2 the weighted formula below reduces to this same
        // central difference, so nearly even spacing differs only by rounding.
        if (h1 == h2) {
          slope[i] = (y[i + 1] - y[i - 1]) / (2.0 * h1);
        } else {
          // numpy.gradient's uneven-spacing weights (second order).
          const double a = -h2 / (h1 * (h1 + h2));
          const double b = (h2 - h1) / (h1 * h2);
          const double c = h1 / (h2 * (h1 + h2));
          slope[i] = a * y[i - 1] + b * y[i] + c * y[i + 1];
        }
      }
    }
    start = end;
  }
  return slope;
}

namespace {

// The unwrapped phase step from sample a to sample b (both finite): the raw
// step, or its 2π complement when it exceeds π (as UnwrapPhase steps).
double UnwrappedStep(CComplex a, CComplex b) {
  // The same modular rule as UnwrapPhase. A step below π is returned unchanged, matching
  // UnwrapPhase, which corrects only steps of π or more.
  constexpr double kPi = std::numbers::pi, kTwoPi = 2.0 * std::numbers::pi;
  const double step = std::arg(b) - std::arg(a);
  if (std::abs(step) < kPi) return step;
  double modular = std::fmod(step + kPi, kTwoPi);
  if (modular < 0.0) modular += kTwoPi;
  modular -= kPi;
  if (modular == -kPi && step > 0.0) modular = kPi;
  return modular;
}

}  // namespace

double GroupDelayAt(std::span<const double> frequencies, double hzPerUnit, std::span<const CComplex> values,
                    std::size_t index) {
  const std::size_t n = std::min(frequencies.size(), values.size());
  // NaN for an index past either list or for a non-finite sample.
  if (index >= n || !Finite(values[index])) return std::nan("");
  // A neighbour counts only when it is finite, just as Gradient ends a run at NaN, so the
  // one-sided cases below match GroupDelay at run ends.
  const bool left = index > 0 && Finite(values[index - 1]);
  const bool right = index + 1 < n && Finite(values[index + 1]);
  const double scale = 2.0 * std::numbers::pi * hzPerUnit;
  const auto omega = [&](std::size_t i) { return frequencies[i] * scale; };
  // Phases relative to the sample itself: the slope is the same.
  const double x[3] = {left ? omega(index - 1) : 0.0, omega(index), right ? omega(index + 1) : 0.0};
  const double y[3] = {left ? -UnwrappedStep(values[index - 1], values[index]) : 0.0, 0.0,
                       right ? UnwrappedStep(values[index], values[index + 1]) : 0.0};
  double slope = std::nan("");
  if (left && right) {
    // On three points Gradient returns the central difference at the middle, which is GroupDelay's
    // formula there.
    slope = Gradient(x, y)[1];
  } else if (right) {
    slope = (y[2] - y[1]) / (x[2] - x[1]);
  } else if (left) {
    slope = (y[1] - y[0]) / (x[1] - x[0]);
  }
  // Adding 0.0 turns -0 into +0.
  return std::isfinite(slope) ? -slope + 0.0 : std::nan("");
}

std::vector<double> GroupDelay(std::span<const double> frequencies, double hzPerUnit,
                               std::span<const CComplex> values) {
  const std::size_t n = std::min(frequencies.size(), values.size());
  std::vector<double> omega(n);
  // Angular frequency in rad/s: the file's unit times hzPerUnit times 2π.
  for (std::size_t i = 0; i < n; ++i) omega[i] = 2.0 * std::numbers::pi * frequencies[i] * hzPerUnit;
  // values.first(n) keeps the unwrapped phase the same length as omega.
  std::vector<double> delay = Gradient(omega, UnwrapPhase(values.first(n)));
  // -value + 0.0: a flat phase gives a delay of 0, not -0.
  for (double& value : delay) value = std::isfinite(value) ? -value + 0.0 : std::nan("");
  return delay;
}
