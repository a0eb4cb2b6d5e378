// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Derived.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "TestSupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;

// Real and imaginary parts are interpolated on their own: at 2.0, halfway between (1, 1) and (3,
// -1), both parts give (2, 0). At 3.5 the right neighbour is the first sample at 4, (10, 0), so
// the result is (6.5, -0.5). At 5.0 one neighbour is the NaN at 6, so no value comes back.
TEST(InterpolateAtTest, ComplexPartsSeparatelyExactHitsAndNothingOutside) {
  const std::vector<double> f = {1.0, 3.0, 4.0, 4.0, 6.0};
  const std::vector<CComplex> v = {{1, 1}, {3, -1}, {10, 0}, {20, 0}, {kNaN, 0}};
  const struct {
    double F;
    std::optional<CComplex> Expected;
  } cases[] = {
      {1.0, CComplex(1, 1)},    {2.0, CComplex(2, 0)},  {1.5, CComplex(1.5, 0.5)},
      {3.0, CComplex(3, -1)},   {4.0, CComplex(10, 0)},  // the first sample at 4 wins
      {3.5, CComplex(6.5, -0.5)},
      {0.999, std::nullopt},    {6.5, std::nullopt},   {5.0, std::nullopt},  // touches NaN
      {6.0, std::nullopt},      {kNaN, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.F);
    const std::optional<CComplex> value = InterpolateAt(f, v, c.F);
    ASSERT_EQ(c.Expected.has_value(), value.has_value());
    if (value) {
      EXPECT_CLOSE(c.Expected->real(), value->real());
      EXPECT_CLOSE(c.Expected->imag(), value->imag());
    }
  }
  // With no samples, no frequency has a value.
  EXPECT_FALSE(InterpolateAt(std::vector<double>{}, std::vector<CComplex>{}, 1.0));
  // A short trace has no value past its last sample.
  EXPECT_FALSE(InterpolateAt(f, std::span<const CComplex>(v).first(2), 3.5));
}

// The index of the sample whose frequency is closest; below the first or past the last frequency
// the result is the end index.
TEST(InterpolateAtTest, NearestSample) {
  const std::vector<double> f = {1.0, 2.0, 4.0};
  EXPECT_EQ(0u, NearestSample(f, -5.0));
  // 1.5 lies 0.5 from both 1 and 2. The lower index wins.
  EXPECT_EQ(0u, NearestSample(f, 1.5));  // a tie goes to the lower
  // 2.9 lies 0.9 from 2 and 1.1 from 4. Index 1 wins; 3.1 mirrors this and picks index 2.
  EXPECT_EQ(1u, NearestSample(f, 2.9));
  EXPECT_EQ(2u, NearestSample(f, 3.1));
  EXPECT_EQ(2u, NearestSample(f, 99.0));
}

// Each case lists Z = R(1 + Γ)/(1 - Γ), VSWR (1 + |Γ|)/(1 - |Γ|) and return loss -20 log10 |Γ|.
// For Γ = 0.2 + 0.4j, (1.2 + 0.4j)/(0.8 - 0.4j) = 1 + j, which gives 50 + j50. |Γ| = √0.2, so the
// return loss is -10 log10 0.2. A Γ of 0 has no finite return loss. |Γ| ≥ 1 has no VSWR. Γ = 1
// divides by zero, so it has no impedance.
TEST(ImpedanceTest, PortImpedanceVswrReturnLoss) {
  const struct {
    CComplex Gamma;
    double R;
    std::optional<CComplex> Z;
    std::optional<double> Vswr, ReturnLoss;
  } cases[] = {
      {{0, 0}, 50, CComplex(50, 0), 1.0, std::nullopt},
      {{-1.0 / 3, 0}, 50, CComplex(25, 0), 2.0, 20 * std::log10(3.0)},
      {{1.0 / 3, 0}, 50, CComplex(100, 0), 2.0, 20 * std::log10(3.0)},
      {{0.2, 0.4}, 50, CComplex(50, 50), (1 + std::sqrt(0.2)) / (1 - std::sqrt(0.2)), -10 * std::log10(0.2)},
      {{0.2, 0}, 75, CComplex(112.5, 0), 1.5, 20 * std::log10(5.0)},
      {{0, 0.5}, 75, CComplex(45, 60), 3.0, 20 * std::log10(2.0)},
      {{1, 0}, 50, std::nullopt, std::nullopt, 0.0},           // open: no impedance, no VSWR
      {{-1, 0}, 50, CComplex(0, 0), std::nullopt, 0.0},        // short
      {{0, 1}, 50, CComplex(0, 50), std::nullopt, 0.0},        // on the rim
      {{2, 0}, 50, CComplex(-150, 0), std::nullopt, -20 * std::log10(2.0)},  // active port
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Gamma << " R=" << c.R);
    const std::optional<CComplex> z = PortImpedance(c.Gamma, c.R);
    ASSERT_EQ(c.Z.has_value(), z.has_value());
    if (z) {
      EXPECT_NEAR(c.Z->real(), z->real(), 1e-12 * c.R);
      EXPECT_NEAR(c.Z->imag(), z->imag(), 1e-12 * c.R);
      // The impedance converts back through Γ = (Z - R)/(Z + R) to the Γ it came from.
      const std::optional<CComplex> back = ImpedanceToGamma(*z, c.R);
      ASSERT_TRUE(back);
      EXPECT_NEAR(c.Gamma.real(), back->real(), 1e-12);
      EXPECT_NEAR(c.Gamma.imag(), back->imag(), 1e-12);
    }
    const std::optional<double> vswr = Vswr(c.Gamma), returnLoss = ReturnLoss(c.Gamma);
    ASSERT_EQ(c.Vswr.has_value(), vswr.has_value());
    if (vswr) { EXPECT_CLOSE(*c.Vswr, *vswr); }
    ASSERT_EQ(c.ReturnLoss.has_value(), returnLoss.has_value());
    if (returnLoss) { EXPECT_CLOSE(*c.ReturnLoss, *returnLoss); }
  }
  // Z = -R makes Z + R zero, so no reflection coefficient exists.
  EXPECT_FALSE(ImpedanceToGamma({-50, 0}, 50));  // Z = -R
}

// A positive reactance is an inductance X/ω and a negative one a capacitance 1/(ω|X|). Zero
// reactance, 0 Hz and NaN give neither. For example, 60 ohms at 200 MHz is 60/(2π·2e8) ≈ 4.77e-8
// H.
TEST(ImpedanceTest, EquivalentInductanceOrCapacitance) {
  const double omega = 2 * kPi * 1e9;
  const struct {
    double X, F;
    std::optional<double> L, C;
  } cases[] = {
      {50, 1e9, 50 / omega, std::nullopt},
      {-50, 1e9, std::nullopt, 1 / (omega * 50)},
      {60, 2e8, 60 / (2 * kPi * 2e8), std::nullopt},   // 47.7 nH
      {0, 1e9, std::nullopt, std::nullopt},
      {50, 0, std::nullopt, std::nullopt},             // 0 Hz
      {kNaN, 1e9, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.X);
    const CEquivalentElement element = EquivalentElement(c.X, c.F);
    ASSERT_EQ(c.L.has_value(), element.Inductance.has_value());
    ASSERT_EQ(c.C.has_value(), element.Capacitance.has_value());
    if (c.L) { EXPECT_CLOSE(*c.L, *element.Inductance); }
    if (c.C) { EXPECT_CLOSE(*c.C, *element.Capacitance); }
  }
}

// A unit phasor per phase. A non-finite phase becomes a NaN sample, which the code under test sees
// as a gap.
std::vector<CComplex> OfPhases(const std::vector<double>& phases) {
  std::vector<CComplex> values;
  for (double phase : phases) values.push_back(std::isfinite(phase) ? std::polar(1.0, phase) : CComplex(kNaN, 0));
  return values;
}

// A step beyond ±π has 2π added or taken away, and the offset carries on to later samples. From 3
// to -3 the step is -6, so -3 becomes 2π - 3. The next raw step, from -3 to 3, is +6, so it
// cancels that offset and 3 stays. Across a NaN the unwrapping continues from the last finite
// phase, and a leading NaN simply stays NaN.
TEST(UnwrapTest, JumpsOfMoreThanPiBecomeTheirComplement) {
  const struct {
    std::vector<double> Wrapped, Expected;
  } cases[] = {
      {{0, -2, 2.5, 1, -0.5}, {0, -2, 2.5 - 2 * kPi, 1 - 2 * kPi, -0.5 - 2 * kPi}},
      {{3, -3, 3}, {3, 2 * kPi - 3, 3}},
      {{0, 3.0, 0}, {0, 3.0, 0}},             // steps below π stay
      {{0, kNaN, 3, -3}, {0, kNaN, 3, 2 * kPi - 3}},  // continues after a gap
      {{kNaN, 1, -2.5}, {kNaN, 1, 2 * kPi - 2.5}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    const std::vector<double> phase = UnwrapPhase(OfPhases(c.Wrapped));
    ASSERT_EQ(c.Expected.size(), phase.size());
    for (std::size_t i = 0; i < phase.size(); ++i) {
      SCOPED_TRACE(i);
      if (std::isnan(c.Expected[i])) { EXPECT_TRUE(std::isnan(phase[i])); }
      else { EXPECT_NEAR(c.Expected[i], phase[i], 1e-12); }
    }
  }
}

// For the even grid, the interior gives (4 - 0)/2 = 2 and (9 - 1)/2 = 4, and the ends give
// one-sided (1 - 0)/1 = 1 and (9 - 4)/1 = 5. In the gap case, index 1 only has its left neighbour,
// so it takes the one-sided slope 1. Indices 3 and 5 lie between NaNs or at the end after one, so
// they stay NaN.
TEST(GradientTest, NumpyRuleEvenUnevenAndGaps) {
  // y = x^2: central differences are exact inside, the ends first order.
  const std::vector<double> x = {0, 1, 2, 3};
  const std::vector<double> y = {0, 1, 4, 9};
  const std::vector<double> even = Gradient(x, y);
  const double expectedEven[] = {1, 2, 4, 5};
  for (int i = 0; i < 4; ++i) EXPECT_CLOSE(expectedEven[i], even[i]);
  // Uneven steps: the second-order formula is exact for a quadratic too
  // (numpy.gradient([0, 1, 9, 16], [0, 1, 3, 4]) = [1, 2, 6, 7]).
  const std::vector<double> ux = {0, 1, 3, 4};
  const std::vector<double> uy = {0, 1, 9, 16};
  const std::vector<double> uneven = Gradient(ux, uy);
  const double expectedUneven[] = {1, 2, 6, 7};
  for (int i = 0; i < 4; ++i) EXPECT_CLOSE(expectedUneven[i], uneven[i]);
  // No difference across a gap; a lone finite point has no slope.
  const std::vector<double> gx = {0, 1, 2, 3, 4, 5};
  const std::vector<double> gy = {0, 1, kNaN, 5, kNaN, 100};
  const std::vector<double> gaps = Gradient(gx, gy);
  EXPECT_CLOSE(1.0, gaps[0]);
  EXPECT_CLOSE(1.0, gaps[1]);
  for (int i : {2, 3, 4, 5}) EXPECT_TRUE(std::isnan(gaps[i])) << i;
  EXPECT_TRUE(std::isnan(Gradient(std::vector<double>{1}, std::vector<double>{2})[0]));
}

// Phase -2πfτ has a slope of -τ against angular frequency, so the group delay is τ at every
// sample. The 1e9 scales the GHz values to Hz. Even the widest step, 1.5 to 3 GHz, turns the phase
// by only 0.3π, so no wrap ambiguity arises.
TEST(GroupDelayTest, PureDelayGivesTauEverywhere) {
  const double tau = 0.1e-9;
  const struct {
    const char* Sweep;
    std::vector<double> FrequenciesGHz;
  } sweeps[] = {
      {"even", {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0, 3.25, 3.5, 3.75, 4.0}},
      {"uneven", {1.0, 1.5, 3.0, 3.2, 5.0, 5.05, 6.0}},
  };
  for (const auto& sweep : sweeps) {
    SCOPED_TRACE(sweep.Sweep);
    std::vector<CComplex> values;
    for (double f : sweep.FrequenciesGHz) values.push_back(std::polar(1.0, -2 * kPi * f * 1e9 * tau));
    const std::vector<double> delay = GroupDelay(sweep.FrequenciesGHz, 1e9, values);
    ASSERT_EQ(sweep.FrequenciesGHz.size(), delay.size());
    for (double d : delay) EXPECT_NEAR(tau, d, tau * 1e-9);
  }
}

// Magnitude 2 shows that only the phase counts. Samples 1 and 3 lose the NaN neighbour but still
// get τ from their other side. A single sample has no slope.
TEST(GroupDelayTest, SkipsNonFiniteSamplesAndNeedsTwoPoints) {
  const std::vector<double> f = {1, 2, 3, 4, 5};  // MHz
  const double tau = 1e-7;
  std::vector<CComplex> values;
  for (double mhz : f) values.push_back(std::polar(2.0, -2 * kPi * mhz * 1e6 * tau));
  values[2] = CComplex(kNaN, 0);
  const std::vector<double> delay = GroupDelay(f, 1e6, values);
  for (int i : {0, 1, 3, 4}) EXPECT_NEAR(tau, delay[i], tau * 1e-9) << i;
  EXPECT_TRUE(std::isnan(delay[2]));
  EXPECT_TRUE(std::isnan(GroupDelay(std::vector<double>{1}, 1e9, std::vector<CComplex>{{1, 0}})[0]));
}

}  // namespace

namespace {

// The group delay at one sample from its neighbours is the whole trace's,
// across wraps, uneven steps, gaps and lone samples.
TEST(GroupDelayTest, AtOneSampleAsInTheWholeTrace) {
  // The phases wrap (-2.9 to 2.8, -3.1 to 3.1), the steps are uneven, and sample 7 is a lone
  // finite phase between two NaNs.
  const std::vector<double> f = {1, 1.5, 3, 3.2, 5, 5.05, 6, 7, 8, 9};
  const std::vector<CComplex> v = OfPhases({0.3, -2.9, 2.8, 1.0, -3.1, 3.1, kNaN, 0.5, kNaN, -1.0});
  const std::vector<double> whole = GroupDelay(f, 1e9, v);
  for (std::size_t i = 0; i < f.size(); ++i) {
    SCOPED_TRACE(i);
    const double one = GroupDelayAt(f, 1e9, v, i);
    if (std::isnan(whole[i])) {
      EXPECT_TRUE(std::isnan(one));
    } else {
      EXPECT_NEAR(whole[i], one, 1e-12 * std::abs(whole[i]) + 1e-25);
    }
  }
  // An index past the end yields NaN, not a fault.
  EXPECT_TRUE(std::isnan(GroupDelayAt(f, 1e9, v, 99)));
}

}  // namespace
