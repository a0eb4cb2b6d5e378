// SPDX-License-Identifier: GPL-3.0-or-later
// The Smith chart's geometry: where a reflection Γ lands in the picture, and
// the grid of constant-resistance circles and reactance arcs (optionally the
// admittance grid) as polylines in the Γ plane, with their labels in ohms of
// the network's reference.
#pragma once

#include <complex>
#include <string>
#include <vector>

using CComplex = std::complex<double>;

struct CPointF {
  double X = 0.0, Y = 0.0;
};

// The chart's unit circle in picture pixels (y grows downwards).
struct CSmithFrame {
  double CentreX = 0.0, CentreY = 0.0, Radius = 1.0;
};

// Γ = 0 -> the centre, 1 -> the right edge, -1 -> the left edge, j -> the top.
inline CPointF SmithToPixel(const CSmithFrame& frame, CComplex gamma) {
  return {frame.CentreX + frame.Radius * gamma.real(), frame.CentreY - frame.Radius * gamma.imag()};
}
inline CComplex PixelToGamma(const CSmithFrame& frame, CPointF point) {
  return {(point.X - frame.CentreX) / frame.Radius, (frame.CentreY - point.Y) / frame.Radius};
}

// The largest chart that fits a width x height area with `margin` pixels
// all round, centred.
CSmithFrame FitSmithFrame(double left, double top, double width, double height, double margin);

// Normalised values of the grid: 0.2, 0.5, 1, 2, 5.
inline constexpr double kSmithGridValues[] = {0.2, 0.5, 1.0, 2.0, 5.0};

enum class SmithCurveKind { kUnitCircle, kRealAxis, kResistance, kReactance, kConductance, kSusceptance };

struct CSmithCurve {
  SmithCurveKind Kind;
  double Value;  // normalised r, x, g or b
  std::vector<CComplex> Points;  // in the Γ plane, inside the unit disc
};

struct CSmithLabel {
  CComplex At;       // the Γ the label stands at
  std::string Text;  // in ohms of the reference: "25", "j50", "-j50"
  bool OnRim;        // a reactance label on the unit circle (placed outside it)
};

// The impedance grid (resistance circles and reactance arcs of the values
// above, the unit circle and the real axis); with `admittance`, also the
// conductance circles and susceptance arcs, mirrored through the centre.
std::vector<CSmithCurve> SmithGrid(bool admittance);

// The labels of the impedance grid for reference R: resistance values on the
// real axis, reactances on the rim. R = 50: "10", "25", "50", "100", "250",
// "j10" ... "-j250".
std::vector<CSmithLabel> SmithLabels(double reference);

// "Z0 = 50 Ω" style caption text of the reference: "50", "75", "0.5".
std::string ReferenceText(double reference);
