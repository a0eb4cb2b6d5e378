// SPDX-License-Identifier: GPL-3.0-or-later
#include "timedomain/TimeDomain.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "timedomain/Fft.h"
#include "touchstone/TraceNames.h"

namespace {

// The exact value of c by definition, in m/s.
constexpr double kSpeedOfLight = 299792458.0;  // m/s

// Gives the smallest power of two not below n: 24 gives 32, 32 stays 32, and 0 or 1 give 1.
std::size_t PowerOfTwoAtLeast(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p *= 2;
  return p;
}

// The refusal, or "" when the settings and samples allow the transform.
std::string CheckInput(const std::vector<double>& frequenciesHz, const CSpectrum& samples, const CTraceRole& role,
                       const CTimeDomainSettings& settings) {
  const std::string& name = role.Name;
  // Both the count and the lengths matching are checked first, because every later step indexes
  // frequenciesHz and samples together.
  if (samples.size() < 2 || frequenciesHz.size() != samples.size())
    return name + ": a time-domain response needs at least 2 samples";
  for (const std::complex<double>& x : samples)
    if (!std::isfinite(x.real()) || !std::isfinite(x.imag()))
      return name + " holds values that are not numbers (NaN or infinite): no time-domain response";
  if (!CheckSweep(frequenciesHz))
    return name + ": the frequencies must rise from 0 Hz or above for a time-domain response";
  if (settings.BandPass && settings.Response != TimeDomainResponse::kImpulse)
    return name + ": the " +
           (settings.Response == TimeDomainResponse::kStep ? "step response" : "impedance profile") +
           " needs low-pass mode (band-pass has no 0 Hz information)";
  // The reflection test comes before the S-parameter test, so a transmission trace is told about
  // the reflection requirement first.
  if (settings.Response == TimeDomainResponse::kImpedance && !role.Reflection)
    return name + " is a transmission trace: the impedance profile needs a reflection trace (S11, S22, ...)";
  if (settings.Response == TimeDomainResponse::kImpedance && !role.SParameters)
    return name + ": the impedance profile needs S-parameters";
  return {};
}

CTimeDomainCurve LowPass(const std::vector<double>& frequenciesHz, const CSpectrum& samples,
                         const CTraceRole& role, const CTimeDomainSettings& settings) {
  const CEvenSpectrum spectrum = LowPassSpectrum(frequenciesHz, samples);
  // LowPassSpectrum returns M + 1 values, X_0 to X_M, so m is the number of grid points above 0
  // Hz.
  const std::size_t m = spectrum.Values.size() - 1;
  // CheckInput guarantees m >= 1, and p >= 8m keeps p/2 well above m, so bins[0 ... m] fit. For
  // example, m = 201 gives 1608, rounded up to 2048.
  const std::size_t p = PowerOfTwoAtLeast(8 * m);
  const std::vector<double> window = LowPassWindow(settings.Window, m, settings.KaiserBeta);

  // irfft's 1/P is applied to the M + 1 values before the transform rather
  // than to the P values after it.
  CFftBuffer<std::complex<double>> bins = AllocateComplex(p / 2 + 1);
  const double scale = 1.0 / static_cast<double>(p);
  for (std::size_t k = 0; k <= m; ++k) bins[k] = spectrum.Values[k] * (window[k] * scale);
  // The 0 Hz bin of a Hermitian spectrum must be real. This clears any imaginary part, whatever
  // the window and scale left.
  bins[0].imag(0.0);
  // Zero-pads from M + 1 up to the Nyquist bin P/2.
  for (std::size_t k = m + 1; k <= p / 2; ++k) bins[k] = 0.0;
  CFftBuffer<double> h = AllocateReal(p);
  // FFTW overwrites bins here; they are not read again.
  InverseRealFft(bins.get(), h.get(), p);

  CTimeDomainCurve curve;
  // dt = 1 / (P df). For df = 10 MHz and P = 2048, dt is about 48.8 ps.
  curve.TimeStep = 1.0 / (static_cast<double>(p) * spectrum.Step);
  curve.Values.resize(p / 2);
  const std::size_t half = p / 2;
  if (settings.Response == TimeDomainResponse::kImpulse) {
    for (std::size_t n = 0; n < half; ++n) curve.Values[n] = h[n];
    return curve;
  }
  // Negative times first: samples P/2 ... P - 1 are -(P/2) dt ... -dt.
  double sum = 0.0;
  // The running sum first takes in the negative-time half, so the stored step at time 0 already
  // includes everything before it. Those earlier values themselves are not kept.
  for (std::size_t n = half; n < p; ++n) sum += h[n];
  for (std::size_t n = 0; n < half; ++n) {
    sum += h[n];
    curve.Values[n] = sum;
  }
  if (settings.Response == TimeDomainResponse::kImpedance) {
    // For example, s = 0.2 with R = 50 gives 75 ohm. s >= 1 would divide by zero or give a
    // negative impedance, and a NaN s fails the comparison, so both become NaN.
    for (double& s : curve.Values)
      s = s < 1.0 ? role.Reference * (1.0 + s) / (1.0 - s) : std::numeric_limits<double>::quiet_NaN();
  }
  return curve;
}

CTimeDomainCurve BandPass(const std::vector<double>& frequenciesHz, const CSpectrum& samples,
                          const CTimeDomainSettings& settings) {
  const CEvenSpectrum spectrum = BandPassSpectrum(frequenciesHz, samples);
  const std::size_t n = spectrum.Values.size();
  // 8N points, not rounded to a power of two.
  const std::size_t padded = 8 * n;
  const std::vector<double> window = SymmetricWindow(settings.Window, n, settings.KaiserBeta);
  CFftBuffer<std::complex<double>> in = AllocateComplex(padded), out = AllocateComplex(padded);
  for (std::size_t i = 0; i < n; ++i) in[i] = spectrum.Values[i] * window[i];
  for (std::size_t i = n; i < padded; ++i) in[i] = 0.0;
  InverseComplexFft(in.get(), out.get(), padded);

  CTimeDomainCurve curve;
  curve.TimeStep = 1.0 / (static_cast<double>(padded) * spectrum.Step);
  curve.Values.resize(padded);
  const double scale = 1.0 / static_cast<double>(padded);
  // The magnitude is divided by the padded length, matching numpy's ifft scaling.
  for (std::size_t i = 0; i < padded; ++i) curve.Values[i] = std::abs(out[i]) * scale;
  return curve;
}

}  // namespace

CTimeDomainResult TransformSamples(const std::vector<double>& frequenciesHz, const CSpectrum& samples,
                                   const CTraceRole& role, const CTimeDomainSettings& settings) {
  CTimeDomainResult result;
  result.Refusal = CheckInput(frequenciesHz, samples, role, settings);
  // A refused result carries an empty curve.
  if (result.Refused()) return result;
  result.Curve = settings.BandPass ? BandPass(frequenciesHz, samples, settings)
                                   : LowPass(frequenciesHz, samples, role, settings);
  return result;
}

CTimeDomainResult TransformTrace(const CTouchstone& network, std::size_t trace,
                                 const CTimeDomainSettings& settings) {
  const CTrace& data = network.Traces.at(trace);
  // A trace shorter than the frequency list uses only the frequencies that have samples.
  const std::size_t count = std::min(data.size(), network.Frequencies.size());
  const double hertz = HertzPerUnit(network.FrequencyUnit);
  std::vector<double> frequencies(count);
  CSpectrum samples(count);
  constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
  for (std::size_t i = 0; i < count; ++i) {
    frequencies[i] = network.Frequencies[i].Frequency * hertz;
    const CDataset& x = data[i];
    switch (network.DataFormat) {
      case kFormatRI: samples[i] = {x.ValueA, x.ValueB}; break;
      // The dB magnitude becomes linear through 10^(dB/20): -6 dB gives about 0.501. The angle
      // goes from degrees to radians.
      case kFormatDB: samples[i] = std::polar(std::pow(10.0, x.ValueA / 20.0), x.ValueB * kRadiansPerDegree); break;
      // Any other format is read as linear magnitude and angle in degrees.
      default: samples[i] = std::polar(x.ValueA, x.ValueB * kRadiansPerDegree); break;
    }
  }
  CTraceRole role;
  role.Name = TraceName(network, trace);
  role.Reflection = IsReflectionTrace(network.PortCount(), trace);
  role.SParameters = network.ParameterKind == kKindS;
  role.Reference = network.Reference;
  return TransformSamples(frequencies, samples, role, settings);
}

bool IsReflectionTrace(int ports, std::size_t trace) {
  // For 3 ports, traces 0, 4 and 8 (S11, S22, S33) are reflections. ports > 0 matters because 0
  // would make the modulus 1 and mark every trace.
  return ports > 0 && trace % (static_cast<std::size_t>(ports) + 1) == 0;
}

double HertzPerUnit(int32_t unit) {
  switch (unit) {
    case kUnitMHz: return 1e6;
    case kUnitKHz: return 1e3;
    case kUnitHz: return 1.0;
    // Any unit not listed is taken as GHz.
    default: return 1e9;
  }
}

double TimeToDistance(double seconds, double velocityFactor, bool reflection) {
  const double distance = kSpeedOfLight * velocityFactor * seconds;
  return reflection ? distance / 2.0 : distance;
}

const char* ResponseTitle(TimeDomainResponse response) {
  switch (response) {
    case TimeDomainResponse::kStep: return "step";
    case TimeDomainResponse::kImpedance: return "impedance (ohm)";
    default: return "impulse";
  }
}
