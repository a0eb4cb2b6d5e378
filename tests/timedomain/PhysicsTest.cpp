// SPDX-License-Identifier: GPL-3.0-or-later
// What the responses must show for networks whose answer is known: an ideal
// delay, short, open and matched loads, and a 75-ohm line section between
// 50-ohm lines.
#include <cmath>
#include <functional>
#include <numbers>

#include "TestSupport.h"
#include "timedomain/TimeDomain.h"

namespace {

using C = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// n points from `start` to `stop`, evenly spaced.
std::vector<double> Sweep(double start, double stop, std::size_t n) {
  std::vector<double> f(n);
  for (std::size_t i = 0; i < n; ++i) f[i] = start + (stop - start) * double(i) / double(n - 1);
  return f;
}

CSpectrum Sample(const std::vector<double>& f, const std::function<C(double)>& x) {
  CSpectrum samples;
  for (double v : f) samples.push_back(x(v));
  return samples;
}

CTimeDomainCurve Transform(const std::vector<double>& f, const CSpectrum& x, TimeDomainResponse response,
                           bool reflection, TimeDomainWindow window = TimeDomainWindow::kKaiser,
                           bool bandPass = false) {
  CTraceRole role;
  role.Name = reflection ? "S11" : "S21";
  role.Reflection = reflection;
  role.Reference = 50;
  CTimeDomainSettings settings;
  settings.Response = response;
  settings.Window = window;
  settings.BandPass = bandPass;
  const CTimeDomainResult result = TransformSamples(f, x, role, settings);
  EXPECT_FALSE(result.Refused()) << result.Refusal;
  return result.Curve;
}

double Time(const CTimeDomainCurve& curve, std::size_t n) { return double(n) * curve.TimeStep; }

// The value at the sample nearest to time t.
double At(const CTimeDomainCurve& curve, double t) {
  return curve.Values.at(static_cast<std::size_t>(std::lround(t / curve.TimeStep)));
}

// S21 = e^{-j 2 pi f tau}, tau = 1 ns, 10 MHz ... 10 GHz in 10 MHz steps.
constexpr double kTau = 1e-9;
C Delay(double f) { return std::polar(1.0, -2 * kPi * f * kTau); }

TEST(Physics, IdealDelayImpulsePeaksAndStepRisesAtTheDelay) {
  const std::vector<double> f = Sweep(10e6, 10e9, 1000);
  for (TimeDomainWindow window : {TimeDomainWindow::kKaiser, TimeDomainWindow::kHann, TimeDomainWindow::kHamming}) {
    SCOPED_TRACE(static_cast<int>(window));
    const CTimeDomainCurve h = Transform(f, Sample(f, Delay), TimeDomainResponse::kImpulse, false, window);
    std::size_t peak = 0;
    for (std::size_t n = 0; n < h.Values.size(); ++n)
      if (h.Values[n] > h.Values[peak]) peak = n;
    EXPECT_NEAR(Time(h, peak), kTau, h.TimeStep);

    const CTimeDomainCurve s = Transform(f, Sample(f, Delay), TimeDomainResponse::kStep, false, window);
    std::size_t cross = 0;
    while (cross < s.Values.size() && s.Values[cross] < 0.5) ++cross;
    EXPECT_NEAR(Time(s, cross), kTau, s.TimeStep);
    for (std::size_t n = 0; n < s.Values.size(); ++n)
      if (Time(s, n) >= 1.5e-9) {
        ASSERT_NEAR(s.Values[n], 1.0, 0.02) << Time(s, n);
      }
  }
}

// Band-pass from 1 GHz: the magnitude of the impulse still peaks at tau.
TEST(Physics, IdealDelayBandPassImpulsePeaksAtTheDelay) {
  const std::vector<double> f = Sweep(1e9, 10e9, 901);
  const CTimeDomainCurve h =
      Transform(f, Sample(f, Delay), TimeDomainResponse::kImpulse, false, TimeDomainWindow::kKaiser, true);
  std::size_t peak = 0;
  for (std::size_t n = 0; n < h.Values.size(); ++n)
    if (h.Values[n] > h.Values[peak]) peak = n;
  EXPECT_NEAR(Time(h, peak), kTau, h.TimeStep);
}

TEST(Physics, ShortOpenAndMatchedLoads) {
  const std::vector<double> f = Sweep(10e6, 10e9, 1000);
  const struct {
    double Gamma, Step, Ohms;
  } kLoads[] = {{-1.0, -1.0, 0.0}, {1.0, 1.0, INFINITY}, {0.0, 0.0, 50.0}};
  for (const auto& load : kLoads) {
    SCOPED_TRACE(load.Gamma);
    const CSpectrum x = Sample(f, [&](double) { return C(load.Gamma, 0); });
    const CTimeDomainCurve s = Transform(f, x, TimeDomainResponse::kStep, true);
    const CTimeDomainCurve z = Transform(f, x, TimeDomainResponse::kImpedance, true);
    for (std::size_t n = 0; n < s.Values.size(); ++n) {
      if (Time(s, n) < 1e-9) continue;  // after the step has settled
      ASSERT_NEAR(s.Values[n], load.Step, 1e-3) << Time(s, n);
      if (std::isinf(load.Ohms)) {
        ASSERT_TRUE(std::isnan(z.Values[n]) || z.Values[n] > 1e4) << z.Values[n];
      } else {
        ASSERT_NEAR(z.Values[n], load.Ohms, 0.1) << Time(s, n);
      }
    }
  }
}

// S11 of a 50-ohm line (0.5 ns), then a 75-ohm line (1 ns), then a 50-ohm
// load, from the ABCD matrices of lossless lines (Pozar, "Microwave
// Engineering", table 4.1): [cos bl, j Z0 sin bl; j sin bl / Z0, cos bl],
// bl = 2 pi f t for a line of delay t. Zin = (A ZL + B) / (C ZL + D).
C SectionFixture(double f) {
  struct CLine {
    double Z0, Delay;
  };
  const CLine lines[] = {{50, 0.5e-9}, {75, 1e-9}};
  C a = 1, b = 0, c = 0, d = 1;  // the product of the lines' matrices, from port 1 on
  for (const CLine& line : lines) {
    const double bl = 2 * kPi * f * line.Delay;
    const C la = std::cos(bl), lb = C(0, line.Z0 * std::sin(bl)), lc = C(0, std::sin(bl) / line.Z0),
            ld = std::cos(bl);
    const C na = a * la + b * lc, nb = a * lb + b * ld, nc = c * la + d * lc, nd = c * lb + d * ld;
    a = na, b = nb, c = nc, d = nd;
  }
  const double load = 50;
  const C zin = (a * load + b) / (c * load + d);
  return (zin - 50.0) / (zin + 50.0);
}

// The section starts at a round trip of 1 ns and ends at 3 ns.
TEST(Physics, ImpedanceProfileOfA75OhmSection) {
  const struct {
    const char* Name;
    std::vector<double> Frequencies;
  } kSweeps[] = {
      {"10 MHz steps from 10 MHz", Sweep(10e6, 10e9, 1000)},
      {"from 300 kHz, not harmonic", Sweep(300e3, 10e9, 1001)},
      {"from 0 Hz", Sweep(0, 10e9, 1001)},
  };
  for (const auto& sweep : kSweeps) {
    SCOPED_TRACE(sweep.Name);
    const CTimeDomainCurve z =
        Transform(sweep.Frequencies, Sample(sweep.Frequencies, SectionFixture), TimeDomainResponse::kImpedance, true);
    EXPECT_NEAR(At(z, 0.5e-9), 50.0, 2.0);
    EXPECT_NEAR(At(z, 2e-9), 75.0, 3.0);
    for (double t = 1.5e-9; t <= 2.5e-9; t += 0.1e-9) EXPECT_NEAR(At(z, t), 75.0, 3.0) << t;
    for (double t = 0.0; t <= 0.8e-9; t += 0.1e-9) EXPECT_NEAR(At(z, t), 50.0, 2.0) << t;
  }
}

}  // namespace
