// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Smith.h"

#include <cmath>

#include "TestSupport.h"
#include "analysis/Derived.h"

namespace {

// A 400 x 400 picture with the chart's unit circle of radius 180 at (200, 200).
constexpr CSmithFrame kFrame{200, 200, 180};

// The frame puts Γ = 1 at x = 200 + 180 = 380 and Γ = j at y = 200 - 180 = 20: the imaginary axis
// points up while pixel rows grow downwards.
TEST(SmithMappingTest, ReflectionsAndImpedancesLandWhereTheChartShowsThem) {
  const struct {
    const char* What;
    CComplex Gamma;
    double X, Y;
  } cases[] = {
      {"matched: centre", {0, 0}, 200, 200},
      {"open: right", {1, 0}, 380, 200},
      {"short: left", {-1, 0}, 20, 200},
      {"j: top", {0, 1}, 200, 20},
      {"-j: bottom", {0, -1}, 200, 380},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const CPointF point = SmithToPixel(kFrame, c.Gamma);
    EXPECT_CLOSE(c.X, point.X);
    EXPECT_CLOSE(c.Y, point.Y);
    // PixelToGamma must undo SmithToPixel, so a point read off the picture gives back its Γ.
    const CComplex back = PixelToGamma(kFrame, point);
    EXPECT_NEAR(c.Gamma.real(), back.real(), 1e-12);
    EXPECT_NEAR(c.Gamma.imag(), back.imag(), 1e-12);
  }
}

// Γ = (Z - R) / (Z + R): 25 ohm on 50 gives -25/75 = -1/3, on 75 gives -50/100 = -0.5, and Z equal
// to R lands at the centre.
TEST(SmithMappingTest, TheChartIsDrawnForTheFilesReference) {
  // The same impedances sit elsewhere on a 50-ohm and on a 75-ohm chart.
  const struct {
    CComplex Z;
    double R;
    CComplex Gamma;
  } cases[] = {
      {{25, 0}, 50, {-1.0 / 3, 0}},
      {{100, 0}, 50, {1.0 / 3, 0}},
      {{50, 50}, 50, {0.2, 0.4}},
      {{50, 0}, 50, {0, 0}},
      {{25, 0}, 75, {-0.5, 0}},
      {{100, 0}, 75, {1.0 / 7, 0}},
      {{50, 50}, 75, {-625.0 / 18125.0, 7500.0 / 18125.0}},  // (-25+50j)/(125+50j)
      {{75, 0}, 75, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Z << " on " << c.R);
    const std::optional<CComplex> gamma = ImpedanceToGamma(c.Z, c.R);
    // Every case has a nonzero Z + R, so a value must come back.
    ASSERT_TRUE(gamma);
    EXPECT_NEAR(c.Gamma.real(), gamma->real(), 1e-12);
    EXPECT_NEAR(c.Gamma.imag(), gamma->imag(), 1e-12);
    const CPointF point = SmithToPixel(kFrame, *gamma);
    // Pixels follow the same frame as above: x = 200 + 180 Re Γ and y = 200 - 180 Im Γ.
    EXPECT_NEAR(200 + 180 * c.Gamma.real(), point.X, 1e-9);
    EXPECT_NEAR(200 - 180 * c.Gamma.imag(), point.Y, 1e-9);
  }
}

TEST(SmithGridTest, CirclesAndArcsLieOnTheirImpedances) {
  const std::vector<CSmithCurve> grid = SmithGrid(false);
  int resistances = 0, reactances = 0;
  for (const CSmithCurve& curve : grid) {
    for (const CComplex& gamma : curve.Points) {
      // Every grid point must lie on or inside the unit circle, allowing 1e-12 for rounding.
      ASSERT_LE(std::abs(gamma), 1.0 + 1e-12);
      if (curve.Kind == SmithCurveKind::kResistance || curve.Kind == SmithCurveKind::kReactance) {
        // Read against a reference of 1 the impedance is normalized, so a resistance circle's
        // value must equal its real part and a reactance arc's value its imaginary part.
        const std::optional<CComplex> z = PortImpedance(gamma, 1.0);
        if (!z) continue;  // Γ = 1, where every circle meets
        if (curve.Kind == SmithCurveKind::kResistance) { EXPECT_NEAR(curve.Value, z->real(), 1e-6 * (1 + std::abs(z->real()))); }
        else { EXPECT_NEAR(curve.Value, z->imag(), 1e-6 * (1 + std::abs(z->imag()))); }
      }
    }
    resistances += curve.Kind == SmithCurveKind::kResistance;
    reactances += curve.Kind == SmithCurveKind::kReactance;
  }
  EXPECT_EQ(5, resistances);
  EXPECT_EQ(10, reactances);  // 0.2 .. 5 above and below the real axis
  // SmithGrid(true) adds conductance circles, checked through the admittance; points at Γ = -1,
  // where y has no finite value, are skipped.
  for (const CSmithCurve& curve : SmithGrid(true)) {
    if (curve.Kind != SmithCurveKind::kConductance) continue;
    // Admittance y = g + jb: Γ = (1 - y) / (1 + y).
    for (const CComplex& gamma : curve.Points) {
      if (std::abs(gamma + 1.0) < 1e-9) continue;
      const CComplex y = (1.0 - gamma) / (1.0 + gamma);
      EXPECT_NEAR(curve.Value, y.real(), 1e-6 * (1 + std::abs(y.real())));
    }
  }
  // The admittance grid has every curve of the impedance grid plus more, so it must be longer.
  EXPECT_GT(SmithGrid(true).size(), grid.size());
}

// Labels are grid values in ohms of the reference: on 75 ohm, 15, 37.5, 150 and 375 are 0.2, 0.5,
// 2 and 5 times 75.
TEST(SmithGridTest, LabelsInOhmsOfTheReference) {
  const std::vector<CSmithLabel> labels = SmithLabels(75);
  std::vector<std::string> texts;
  for (const CSmithLabel& label : labels) texts.push_back(label.Text);
  for (const char* expected : {"15", "37.5", "75", "150", "375", "j75", "-j375"})
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), expected)) << expected;
  // "75" stands at the centre, "j75" on the rim at the top.
  for (const CSmithLabel& label : labels) {
    if (label.Text == "75") { EXPECT_NEAR(0.0, std::abs(label.At), 1e-12); }
    if (label.Text == "j75") {
      EXPECT_NEAR(0.0, label.At.real(), 1e-12);
      EXPECT_NEAR(1.0, label.At.imag(), 1e-12);
      // The rim flag sets the top reactance label apart from the resistance labels on the real
      // axis.
      EXPECT_TRUE(label.OnRim);
    }
  }
}

}  // namespace
