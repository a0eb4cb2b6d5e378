// SPDX-License-Identifier: GPL-3.0-or-later
#include "timedomain/Spectrum.h"

#include <algorithm>
#include <cmath>

namespace {

// Writes the complex linear interpolation of the nodes (f, x) at the even
// points start + i * step, i = 0 ... count - 1, into out. The nodes rise; a
// point beyond the last node (only ever by rounding) takes the last value.
void InterpolateEvenly(const double* f, const std::complex<double>* x, std::size_t nodes, double start,
                       double step, std::size_t count, std::complex<double>* out) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double g = start + static_cast<double>(i) * step;
    while (j + 2 < nodes && f[j + 1] < g) ++j;
    const double t = std::min(1.0, std::max(0.0, (g - f[j]) / (f[j + 1] - f[j])));
    out[i] = x[j] + t * (x[j + 1] - x[j]);
  }
}

}  // namespace

bool CheckSweep(const std::vector<double>& frequencies) {
  if (frequencies.size() < 2) return false;
  if (!(std::isfinite(frequencies[0]) && frequencies[0] >= 0.0)) return false;
  for (std::size_t i = 1; i < frequencies.size(); ++i)
    if (!(std::isfinite(frequencies[i]) && frequencies[i] > frequencies[i - 1])) return false;
  return true;
}

bool IsHarmonicSweep(const std::vector<double>& frequencies) {
  const std::size_t first = frequencies.front() == 0.0 ? 1 : 0;
  const double f1 = frequencies[first];
  for (std::size_t i = first; i < frequencies.size(); ++i) {
    const double expected = static_cast<double>(i - first + 1) * f1;
    if (std::abs(frequencies[i] - expected) > 1e-9 * expected) return false;
  }
  return true;
}

CEvenSpectrum LowPassSpectrum(const std::vector<double>& frequencies, const CSpectrum& samples) {
  const std::size_t n = frequencies.size();
  const std::size_t first = frequencies.front() == 0.0 ? 1 : 0;
  const std::size_t m = n - first;
  CEvenSpectrum spectrum;
  spectrum.Step = frequencies.back() / static_cast<double>(m);
  spectrum.Values.resize(m + 1);
  std::complex<double> x0;
  if (first == 1) {
    x0 = samples[0].real();
  } else {
    // The line through (f_a, X_a) and (f_b, X_b) at 0 Hz.
    const double fa = frequencies[0], fb = frequencies[1];
    x0 = (samples[0] - fa * (samples[1] - samples[0]) / (fb - fa)).real();
  }
  spectrum.Values[0] = x0;
  if (IsHarmonicSweep(frequencies)) {
    for (std::size_t k = 1; k <= m; ++k) spectrum.Values[k] = samples[first + k - 1];
    return spectrum;
  }
  // Nodes: the real 0 Hz value, then every sample above 0 Hz.
  std::vector<double> f(m + 1);
  CSpectrum x(m + 1);
  f[0] = 0.0;
  x[0] = x0;
  for (std::size_t i = 0; i < m; ++i) {
    f[i + 1] = frequencies[first + i];
    x[i + 1] = samples[first + i];
  }
  InterpolateEvenly(f.data(), x.data(), m + 1, spectrum.Step, spectrum.Step, m, spectrum.Values.data() + 1);
  spectrum.Values[m] = samples[n - 1];  // f_M is f_max itself
  return spectrum;
}

CEvenSpectrum BandPassSpectrum(const std::vector<double>& frequencies, const CSpectrum& samples) {
  const std::size_t n = frequencies.size();
  CEvenSpectrum spectrum;
  spectrum.Start = frequencies.front();
  spectrum.Step = (frequencies.back() - frequencies.front()) / static_cast<double>(n - 1);
  spectrum.Values.resize(n);
  InterpolateEvenly(frequencies.data(), samples.data(), n, spectrum.Start, spectrum.Step, n,
                    spectrum.Values.data());
  spectrum.Values.front() = samples.front();
  spectrum.Values.back() = samples.back();
  return spectrum;
}
