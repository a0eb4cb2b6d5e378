// SPDX-License-Identifier: GPL-3.0-or-later
#include "timedomain/Spectrum.h"

#include <cmath>
#include <limits>

#include "TestSupport.h"

namespace {

using C = std::complex<double>;

void ExpectComplexNear(C expected, C actual, const char* what) {
  EXPECT_NEAR(expected.real(), actual.real(), 1e-12) << what;
  EXPECT_NEAR(expected.imag(), actual.imag(), 1e-12) << what;
}

TEST(Spectrum, SweepChecks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::vector<double> Frequencies;
    bool Good, Harmonic;
  } kCases[] = {
      {{0, 1}, true, true},
      {{1, 2, 3}, true, true},
      {{0, 1, 2, 3}, true, true},
      {{1, 2 * (1 + 1e-10), 3}, true, true},   // within 1e-9
      {{1, 2, 3.00001}, true, false},
      {{3e5, 1e9, 2e9}, true, false},
      {{1}, false, false},
      {{1, 1}, false, false},
      {{2, 1}, false, false},
      {{-1, 1}, false, false},
      {{1, nan}, false, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CheckSweep(c.Frequencies), c.Good) << c.Frequencies.back();
    if (c.Good) {
      EXPECT_EQ(IsHarmonicSweep(c.Frequencies), c.Harmonic) << c.Frequencies.back();
    }
  }
}

TEST(Spectrum, HarmonicSweepIsUsedAsItStands) {
  // With a 0 Hz point its real part is X_0.
  const CEvenSpectrum with = LowPassSpectrum({0, 2, 4}, {C(0.5, 0.25), C(1, 2), C(3, 4)});
  EXPECT_EQ(with.Step, 2.0);
  EXPECT_EQ(with.Values, (CSpectrum{C(0.5, 0), C(1, 2), C(3, 4)}));
  // Without: the line through the two lowest samples, at 0 Hz, real part.
  const CEvenSpectrum without = LowPassSpectrum({1e9, 2e9}, {C(0.9, 0.1), C(0.8, 0.2)});
  EXPECT_EQ(without.Step, 1e9);
  ASSERT_EQ(without.Values.size(), 3u);
  ExpectComplexNear(C(1.0, 0.0), without.Values[0], "X_0");
  EXPECT_EQ(without.Values[1], C(0.9, 0.1));
  EXPECT_EQ(without.Values[2], C(0.8, 0.2));
}

// Samples of X(f) = (1 + f) + 2f j, linear in f, at 1, 3 and 4 Hz: M = 3,
// df = 4/3, and interpolation reproduces X on the grid exactly; X_0 is the
// line's real value at 0 Hz.
TEST(Spectrum, OtherSweepsAreInterpolatedOntoTheLowPassGrid) {
  auto x = [](double f) { return C(1 + f, 2 * f); };
  const CEvenSpectrum s = LowPassSpectrum({1, 3, 4}, {x(1), x(3), x(4)});
  EXPECT_NEAR(s.Step, 4.0 / 3.0, 1e-15);
  ASSERT_EQ(s.Values.size(), 4u);
  ExpectComplexNear(C(1, 0), s.Values[0], "X_0");
  for (int k = 1; k <= 3; ++k) ExpectComplexNear(x(k * 4.0 / 3.0), s.Values[static_cast<std::size_t>(k)], "X_k");
}

// Between 0 Hz and the lowest sample: linear from the real X_0. A curved
// trace, so the extrapolated X_0 (2 - 1 = 1, real part) shows.
TEST(Spectrum, BelowTheLowestSampleInterpolatesFromTheRealDcValue) {
  const CEvenSpectrum s = LowPassSpectrum({3, 6, 9, 10}, {C(2, 5), C(3, 1), C(0, 0), C(1, 1)});
  // M = 4, df = 2.5: X_1 at 2.5 Hz lies between (0, 1) and (3, 2 + 5j).
  ExpectComplexNear(C(1, 0), s.Values[0], "X_0");
  ExpectComplexNear(C(1, 0) + (2.5 / 3.0) * (C(2, 5) - C(1, 0)), s.Values[1], "X_1");
  ExpectComplexNear(C(2, 5) + (2.0 / 3.0) * (C(3, 1) - C(2, 5)), s.Values[2], "X_2 at 5 Hz");
  ExpectComplexNear(C(1, 1), s.Values[4], "X_4 at f_max");
}

TEST(Spectrum, BandPassGridRunsFromLowestToHighestWithNPoints) {
  auto x = [](double f) { return C(f, -f); };
  const CEvenSpectrum s = BandPassSpectrum({1, 2, 4}, {x(1), x(2), x(4)});
  EXPECT_EQ(s.Start, 1.0);
  EXPECT_EQ(s.Step, 1.5);
  ASSERT_EQ(s.Values.size(), 3u);
  ExpectComplexNear(x(1), s.Values[0], "first");
  ExpectComplexNear(x(2.5), s.Values[1], "middle");
  ExpectComplexNear(x(4), s.Values[2], "last");
}

}  // namespace
