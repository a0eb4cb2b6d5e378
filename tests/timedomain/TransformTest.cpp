// SPDX-License-Identifier: GPL-3.0-or-later
// The transforms against direct sums of their definitions, on spectra small
// enough to sum by hand, and the refusals.
#include <cmath>
#include <numbers>
#include <thread>

#include "TestSupport.h"
#include "timedomain/TimeDomain.h"

namespace {

using C = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// Reference keeps CTraceRole's default here; only the impedance test sets it.
CTraceRole Role(const char* name, bool reflection = true) {
  CTraceRole role;
  role.Name = name;
  role.Reflection = reflection;
  return role;
}

CTimeDomainSettings Settings(TimeDomainResponse response, TimeDomainWindow window = TimeDomainWindow::kKaiser,
                             bool bandPass = false) {
  CTimeDomainSettings settings;
  settings.Response = response;
  settings.Window = window;
  settings.BandPass = bandPass;
  return settings;
}

// numpy.fft.irfft(X * w, P) by its definition, sample n.
double IrfftAt(const CSpectrum& x, const std::vector<double>& w, std::size_t p, std::size_t n) {
  // The 0 Hz bin counts once and only by its real part; every other bin counts twice as the real
  // part of its term, since its mirror at -k is its conjugate; the sum over P is divided by P. No
  // Nyquist bin arises, as x has 4 bins and P is 32.
  double sum = x[0].real() * w[0];
  for (std::size_t k = 1; k < x.size(); ++k)
    sum += 2.0 * (x[k] * w[k] * std::polar(1.0, 2 * kPi * double(k) * double(n) / double(p))).real();
  return sum / double(p);
}

// A sweep on the grid 0, 1, 2, 3 Hz: M = 3, P = 32 (the smallest power of
// two >= 24), dt = 1/32 s.
const std::vector<double> kGrid = {0, 1, 2, 3};
// X_0 has a nonzero imaginary part (0.3), so the tests show that the transform drops it.
const CSpectrum kSamples = {C(0.5, 0.3), C(0.2, -0.4), C(-0.3, 0.1), C(0.1, 0.05)};

TEST(Transform, LowPassImpulseIsNumpysIrfftOfTheWindowedSpectrum) {
  const CTimeDomainResult r =
      TransformSamples(kGrid, kSamples, Role("S11"), Settings(TimeDomainResponse::kImpulse));
  ASSERT_FALSE(r.Refused()) << r.Refusal;
  // dt = 1 / (P df) = 1 / (32 * 1 Hz); only the P/2 = 16 samples from time 0 on are returned.
  EXPECT_EQ(r.Curve.TimeStep, 1.0 / 32.0);
  ASSERT_EQ(r.Curve.Values.size(), 16u);
  CSpectrum x = kSamples;
  x[0] = x[0].real();
  // The transform's Kaiser window must equal the half window of M = 3 with beta 6 for these sums
  // to match.
  const std::vector<double> w = LowPassWindow(TimeDomainWindow::kKaiser, 3, 6.0);
  for (std::size_t n = 0; n < 16; ++n) EXPECT_NEAR(r.Curve.Values[n], IrfftAt(x, w, 32, n), 1e-15) << n;
}

TEST(Transform, StepIsTheRunningSumFromTheEarliestTime) {
  const CTimeDomainResult r =
      TransformSamples(kGrid, kSamples, Role("S11"), Settings(TimeDomainResponse::kStep, TimeDomainWindow::kHann));
  ASSERT_FALSE(r.Refused()) << r.Refusal;
  CSpectrum x = kSamples;
  x[0] = x[0].real();
  // Hann takes no beta, so 0 is passed.
  const std::vector<double> w = LowPassWindow(TimeDomainWindow::kHann, 3, 0);
  double sum = 0;
  // The irfft is P-periodic, so samples 16 to 31 stand for times -16 dt to -dt, and the running
  // sum starts at the earliest time.
  for (std::size_t n = 16; n < 32; ++n) sum += IrfftAt(x, w, 32, n);  // -16 dt ... -dt
  for (std::size_t n = 0; n < 16; ++n) {
    sum += IrfftAt(x, w, 32, n);
    EXPECT_NEAR(r.Curve.Values[n], sum, 1e-14) << n;
  }
  // The whole sum is X_0 w_0: the last value, once the impulse has died
  // away, is close to it.
  EXPECT_NEAR(r.Curve.Values.back(), 0.5, 0.05);
}

TEST(Transform, ImpedanceProfileFromTheStep) {
  CTimeDomainSettings step = Settings(TimeDomainResponse::kStep), impedance = step;
  impedance.Response = TimeDomainResponse::kImpedance;
  CTraceRole role = Role("S11");
  role.Reference = 75.0;
  const CTimeDomainResult s = TransformSamples(kGrid, kSamples, role, step);
  const CTimeDomainResult z = TransformSamples(kGrid, kSamples, role, impedance);
  ASSERT_EQ(s.Curve.Values.size(), z.Curve.Values.size());
  for (std::size_t n = 0; n < s.Curve.Values.size(); ++n) {
    const double v = s.Curve.Values[n];
    // Z = Zref (1 + s) / (1 - s) with Zref 75: a step value of 0.2 gives 75 * 1.2 / 0.8 = 112.5
    // ohm.
    EXPECT_CLOSE(75.0 * (1 + v) / (1 - v), z.Curve.Values[n]);
  }
}

// numpy: abs(ifft(X * hamming(N), 8N)); N = 3 samples from 2 to 6 Hz
// (df = 2), 24 points, dt = 1/48 s.
TEST(Transform, BandPassImpulseIsTheMagnitudeOfNumpysIfft) {
  const std::vector<double> f = {2, 4, 6};
  const CSpectrum x = {C(1, 0.5), C(-0.5, 0.25), C(0.2, -0.1)};
  const CTimeDomainResult r = TransformSamples(
      f, x, Role("S21", false), Settings(TimeDomainResponse::kImpulse, TimeDomainWindow::kHamming, true));
  ASSERT_FALSE(r.Refused()) << r.Refusal;
  EXPECT_EQ(r.Curve.TimeStep, 1.0 / 48.0);
  ASSERT_EQ(r.Curve.Values.size(), 24u);
  // Hamming of 3 points is 0.54 - 0.46 cos(2 pi n / 2): 0.08, 1, 0.08; band-pass windows all N
  // samples, not a half window.
  const std::vector<double> w = {0.08, 1.0, 0.08};
  for (std::size_t n = 0; n < 24; ++n) {
    C sum = 0;
    // The bins run from k = 0 although the sweep starts at 2 Hz: the start frequency only
    // multiplies each sample by a phase of unit size, which the magnitude removes.
    for (std::size_t k = 0; k < 3; ++k) sum += x[k] * w[k] * std::polar(1.0, 2 * kPi * double(k * n) / 24.0);
    EXPECT_NEAR(r.Curve.Values[n], std::abs(sum) / 24.0, 1e-15) << n;
  }
}

TEST(Transform, RefusalsNameTheTrace) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using R = TimeDomainResponse;
  const struct {
    std::vector<double> Frequencies;
    CSpectrum Samples;
    CTraceRole Role;
    CTimeDomainSettings Settings;
    const char* Message;
  } kCases[] = {
      {{1e9}, {C(1, 0)}, Role("S11"), Settings(R::kImpulse), "S11: a time-domain response needs at least 2 samples"},
      {{1e9, 2e9}, {C(1, 0), C(nan, 0)}, Role("S21"), Settings(R::kStep),
       "S21 holds values that are not numbers (NaN or infinite): no time-domain response"},
      {{1e9, 2e9}, {C(1, 0), C(0, INFINITY)}, Role("S21"), Settings(R::kImpulse),
       "S21 holds values that are not numbers (NaN or infinite): no time-domain response"},
      {{2e9, 1e9}, {C(1, 0), C(1, 0)}, Role("S12"), Settings(R::kImpulse),
       "S12: the frequencies must rise from 0 Hz or above for a time-domain response"},
      {{1e9, 2e9}, {C(1, 0), C(1, 0)}, Role("S11"), Settings(R::kStep, TimeDomainWindow::kKaiser, true),
       "S11: the step response needs low-pass mode (band-pass has no 0 Hz information)"},
      {{1e9, 2e9}, {C(1, 0), C(1, 0)}, Role("S22"), Settings(R::kImpedance, TimeDomainWindow::kKaiser, true),
       "S22: the impedance profile needs low-pass mode (band-pass has no 0 Hz information)"},
      {{1e9, 2e9}, {C(1, 0), C(1, 0)}, Role("S21", false), Settings(R::kImpedance),
       "S21 is a transmission trace: the impedance profile needs a reflection trace (S11, S22, ...)"},
  };
  // Every refusal begins with the trace's name and leaves the curve empty, whatever part of the
  // input is refused.
  for (const auto& c : kCases) {
    const CTimeDomainResult r = TransformSamples(c.Frequencies, c.Samples, c.Role, c.Settings);
    EXPECT_EQ(r.Refusal, c.Message);
    EXPECT_TRUE(r.Curve.Values.empty());
  }
}

// The same trace in RI, MA and DB, in MHz: the same curve, time in seconds.
TEST(Transform, TraceOfANetworkInAnyFormatAndUnit) {
  CTouchstone ri;
  ri.FrequencyUnit = kUnitMHz;
  ri.DataFormat = kFormatRI;
  ri.Reference = 50;
  // 100, 200 and 300 MHz form a harmonic grid without 0 Hz, so df is 100 MHz and M is 3.
  ri.Frequencies = {{100}, {200}, {300}};
  ri.Traces = {{{0.5, 0.5}, {0.0, -0.5}, {-0.25, 0.0}}};
  CTouchstone ma = ri, db = ri;
  ma.DataFormat = kFormatMA;
  db.DataFormat = kFormatDB;
  for (std::size_t i = 0; i < 3; ++i) {
    const C x(ri.Traces[0][i].ValueA, ri.Traces[0][i].ValueB);
    // MA and DB angles are in degrees; DB is 20 log10 of the magnitude, so all three formats
    // describe the same complex samples.
    ma.Traces[0][i] = {std::abs(x), std::arg(x) * 180 / kPi};
    db.Traces[0][i] = {20 * std::log10(std::abs(x)), std::arg(x) * 180 / kPi};
  }
  const CTimeDomainSettings settings = Settings(TimeDomainResponse::kStep);
  const CTimeDomainResult a = TransformTrace(ri, 0, settings);
  ASSERT_FALSE(a.Refused()) << a.Refusal;
  // dt = 1 / (P df) = 1 / (32 * 100e6) s = 0.3125 ns, in seconds although the file's unit is MHz.
  EXPECT_NEAR(a.Curve.TimeStep, 1.0 / (32 * 100e6), 1e-24);  // M = 3, P = 32, df = 100 MHz
  for (const CTouchstone* other : {&ma, &db}) {
    const CTimeDomainResult b = TransformTrace(*other, 0, settings);
    ASSERT_EQ(a.Curve.Values.size(), b.Curve.Values.size());
    for (std::size_t n = 0; n < a.Curve.Values.size(); ++n) EXPECT_NEAR(a.Curve.Values[n], b.Curve.Values[n], 1e-14);
  }
  // Z-parameters have no impedance profile of this kind; S21 of a 2-port is
  // a transmission.
  const CTimeDomainSettings impedance = Settings(TimeDomainResponse::kImpedance);
  CTouchstone z = ri;
  z.ParameterKind = kKindZ;
  // The parameter kind names the trace, here Z11, in the message.
  EXPECT_EQ(TransformTrace(z, 0, impedance).Refusal, "Z11: the impedance profile needs S-parameters");
  CTouchstone two = ri;
  // Four traces make a 2-port in the order 11, 21, 12, 22, so index 1 is S21 and index 3 is S22.
  two.Traces.assign(4, ri.Traces[0]);
  // Only the first 29 characters are compared, so just the message's opening is checked.
  EXPECT_EQ(TransformTrace(two, 1, impedance).Refusal.substr(0, 29), "S21 is a transmission trace: ");
  EXPECT_FALSE(TransformTrace(two, 3, impedance).Refused());
}

TEST(Transform, ReflectionTracesAreTheDiagonal) {
  EXPECT_TRUE(IsReflectionTrace(1, 0));
  const bool twoPort[] = {true, false, false, true};  // 11, 21, 12, 22
  for (std::size_t t = 0; t < 4; ++t) EXPECT_EQ(IsReflectionTrace(2, t), twoPort[t]) << t;
  // For N ports the diagonal traces are those at t = i (N + 1): 0, 4 and 8 for a 3-port.
  for (std::size_t t = 0; t < 9; ++t) EXPECT_EQ(IsReflectionTrace(3, t), t == 0 || t == 4 || t == 8) << t;
  // 0.299792458 m/ns * 0.66 / 2 = 0.0989315 m: with true the time is halved as a round trip.
  EXPECT_NEAR(TimeToDistance(1e-9, 0.66, true), 0.0989315, 1e-6);
  // With false the whole time counts: 1 ns at a velocity factor of 1 is 0.299792458 m.
  EXPECT_NEAR(TimeToDistance(1e-9, 1.0, false), 0.299792458, 1e-12);
}

// Several threads transform at once, each with its own length, so plans are
// made (under the lock) while other threads run theirs: every result equals the one made alone.
TEST(Transform, ConcurrentTransformsAgree) {
  auto run = [](std::size_t points) {
    std::vector<double> f(points);
    CSpectrum x(points);
    for (std::size_t i = 0; i < points; ++i) {
      // The frequencies sit on a 10 MHz grid from 10 MHz, so M equals the point count; the phase
      // i*i % 97 keeps the samples from repeating in any simple way.
      f[i] = 1e7 * double(i + 1);
      x[i] = std::polar(0.5, -0.01 * double(i * i % 97));
    }
    return TransformSamples(f, x, Role("S11"), Settings(TimeDomainResponse::kStep)).Curve.Values;
  };
  // Each P is the smallest power of two at least 8M: 8 * 37 = 296 gives 512, and 8 * 1201 = 9608
  // gives 16384.
  const std::size_t sizes[] = {37, 101, 517, 1201};  // P = 512, 1024, 8192, 16384
  std::vector<std::vector<double>> alone, together(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 4; ++t) threads.emplace_back([&, t] { together[t] = run(sizes[t]); });
  for (std::thread& thread : threads) thread.join();
  // The single-thread runs start only after every thread has joined, so none of them overlaps
  // another transform.
  for (std::size_t s : sizes) alone.push_back(run(s));
  // The vectors are compared exactly, so the threaded results must agree bit for bit.
  EXPECT_EQ(alone, together);
}

}  // namespace
