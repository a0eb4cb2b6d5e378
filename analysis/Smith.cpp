// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/Smith.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/Derived.h"
#include "touchstone/NumberText.h"

namespace {

// Points per resistance circle or reactance arc; the unit circle uses four times as many.
constexpr int kCurvePoints = 256;

// Γ of the normalised impedance z: (z - 1) / (z + 1).
CComplex GammaOf(CComplex z) { return (z - 1.0) / (z + 1.0); }

// r + jx for x = tan(θ), θ across (-π/2, π/2): an even spread of points
// round the circle, closed at Γ = 1.
std::vector<CComplex> ResistanceCircle(double r) {
  // k runs from 1 to 255, skipping θ = ±π/2, where tan is infinite; adding Γ = 1 at both ends
  // closes the curve with 257 points. For r = 1, θ = 0 gives z = 1, Γ = 0.
  std::vector<CComplex> points;
  for (int k = 1; k < kCurvePoints; ++k) {
    const double theta = std::numbers::pi * (static_cast<double>(k) / kCurvePoints - 0.5);
    points.push_back(GammaOf({r, std::tan(theta)}));
  }
  points.insert(points.begin(), CComplex(1.0, 0.0));
  points.push_back(CComplex(1.0, 0.0));
  return points;
}

// r + jx for r = tan(θ), θ across [0, π/2): from the rim to Γ = 1.
std::vector<CComplex> ReactanceArc(double x) {
  // k = 0 gives r = 0, a point on the rim; θ never reaches π/2, so Γ = 1 is added as the end.
  std::vector<CComplex> points;
  for (int k = 0; k < kCurvePoints; ++k) {
    const double theta = 0.5 * std::numbers::pi * static_cast<double>(k) / kCurvePoints;
    points.push_back(GammaOf({std::tan(theta), x}));
  }
  points.push_back(CComplex(1.0, 0.0));
  return points;
}

// For a normalised admittance y, Γ = -(y - 1)/(y + 1), so negating the impedance curve's Γ values
// gives the admittance curve.
std::vector<CComplex> Mirrored(std::vector<CComplex> points) {
  for (CComplex& point : points) point = -point;
  return points;
}

}  // namespace

CSmithFrame FitSmithFrame(double left, double top, double width, double height, double margin) {
  // The radius is kept at 1 or more, so an area smaller than the margins still gives a positive
  // radius for PixelToGamma to divide by.
  const double radius = std::max(1.0, std::min(width, height) / 2.0 - margin);
  return {left + width / 2.0, top + height / 2.0, radius};
}

std::vector<CSmithCurve> SmithGrid(bool admittance) {
  std::vector<CSmithCurve> curves;
  std::vector<CComplex> circle;
  // 1025 points: k = 0 and k = 1024 both land on Γ = 1 and close the circle.
  for (int k = 0; k <= 4 * kCurvePoints; ++k) {
    const double angle = 2.0 * std::numbers::pi * k / (4 * kCurvePoints);
    circle.push_back({std::cos(angle), std::sin(angle)});
  }
  curves.push_back({SmithCurveKind::kUnitCircle, 0.0, std::move(circle)});
  curves.push_back({SmithCurveKind::kRealAxis, 0.0, {CComplex(-1.0, 0.0), CComplex(1.0, 0.0)}});
  for (double value : kSmithGridValues) {
    curves.push_back({SmithCurveKind::kResistance, value, ResistanceCircle(value)});
    curves.push_back({SmithCurveKind::kReactance, value, ReactanceArc(value)});
    curves.push_back({SmithCurveKind::kReactance, -value, ReactanceArc(-value)});
  }
  if (admittance) {
    for (double value : kSmithGridValues) {
      curves.push_back({SmithCurveKind::kConductance, value, Mirrored(ResistanceCircle(value))});
      curves.push_back({SmithCurveKind::kSusceptance, value, Mirrored(ReactanceArc(-value))});
      curves.push_back({SmithCurveKind::kSusceptance, -value, Mirrored(ReactanceArc(value))});
    }
  }
  return curves;
}

std::string ReferenceText(double reference) { return FormatGeneral(reference); }

std::vector<CSmithLabel> SmithLabels(double reference) {
  std::vector<CSmithLabel> labels;
  for (double value : kSmithGridValues) {
    // The label is in ohms: with R = 50, the value 0.2 gives "10".
    const std::string ohms = FormatGeneral(value * reference);
    // A pure resistance lands on the real axis; a pure reactance has |Γ| = 1, so its label sits on
    // the rim.
    labels.push_back({GammaOf({value, 0.0}), ohms, false});
    labels.push_back({GammaOf({0.0, value}), "j" + ohms, true});
    labels.push_back({GammaOf({0.0, -value}), "-j" + ohms, true});
  }
  return labels;
}
