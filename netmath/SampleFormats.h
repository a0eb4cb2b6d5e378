// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions of one sample between the three number forms: the one
// place of these formulas. The in-place conversions of a whole network
// (netmath/Formats.cpp) run them over every sample; the drawings and tables
// that show a sample in another form without changing it, and S to Z, which
// reads every sample as RI, call them on one sample. So a sample shown in
// DB is bit for bit what the DB button leaves in the network. Inline, so
// that the conversion loops over millions of samples inline them.
//
//   MA (2, 90)  ->  RI (1.2e-16, 2)  ->  MA (2, 90)
//   MA (2, 90)  ->  DB (6.0206, 90)  ->  MA (2, 90)
#pragma once

#include <cmath>
#include <cstdint>

#include "touchstone/Network.h"

namespace sample_formats {

// The constants of the conversions: pi and the factors of degrees, as used
// by every tool that shares these files.
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kOneOverPi = 1.0 / kPi;

// degrees * pi * (1/180), multiplied in that order: (d * pi) * (1/180).
inline double ToRadians(double degrees) { return degrees * kPi * (1.0 / 180.0); }

// Into (-180, 180]: 190 -> -170, -180 -> 180, 360 -> 0.
inline double WrapDegrees(double degrees) {
  if (degrees > -180.0 && degrees <= 180.0) return degrees;
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped > 180.0) wrapped -= 360.0;
  else if (wrapped <= -180.0) wrapped += 360.0;
  return wrapped;
}

// The angle of re + j im in degrees: (1, 1) -> 45, (-1, 1) -> 135,
// (-1, -1) -> -135, (-0.5, 0) -> 180, (0, 2) -> 90. The network's RI -> MA
// conversion refuses a purely imaginary sample before it gets here.
inline double AngleDegrees(double re, double im) {
  if (im == 0) return re >= 0 ? 0.0 : 180.0;
  if (re == 0) return im > 0 ? 90.0 : -90.0;
  const double a = std::atan(im / re) * 180.0 * kOneOverPi;
  if (re > 0) return a;
  return im > 0 ? a + 180.0 : a - 180.0;
}

}  // namespace sample_formats

// (m, a) -> (m cos a, m sin a).
inline CDataset SampleMaToRi(CDataset s) {
  const double theta = sample_formats::ToRadians(s.ValueB);
  return {s.ValueA * std::cos(theta), s.ValueA * std::sin(theta)};
}

// (m, a) -> (20 log10 m, a); a negative magnitude is (|m|, a + 180); a
// magnitude of 0 gives -inf (drawn as a gap).
inline CDataset SampleMaToDb(CDataset s) {
  if (s.ValueA < 0) {
    s.ValueA = -s.ValueA;
    s.ValueB = sample_formats::WrapDegrees(s.ValueB + 180.0);
  }
  s.ValueA = 20.0 * std::log10(s.ValueA);
  return s;
}

// (d, a) -> (10^(d/20), a).
inline CDataset SampleDbToMa(CDataset s) {
  s.ValueA = std::pow(10.0, 0.05 * s.ValueA);
  return s;
}

// (re, im) -> (|z|, angle in (-180, 180]).
inline CDataset SampleRiToMa(CDataset s) {
  const double re = s.ValueA, im = s.ValueB;
  return {std::sqrt(re * re + im * im), sample_formats::AngleDegrees(re, im)};
}

// One sample from `from` into `to` by the format buttons' routes (DB and RI
// through MA), so that a sample shown this way is bit for bit the sample
// the buttons would have left in the network.
inline CDataset ConvertSample(CDataset s, int32_t from, int32_t to) {
  if (from == to) return s;
  if (from == kFormatDB) s = SampleDbToMa(s);
  else if (from == kFormatRI) s = SampleRiToMa(s);
  if (to == kFormatDB) return SampleMaToDb(s);
  if (to == kFormatRI) return SampleMaToRi(s);
  return s;
}

// The sample as a complex value (re, im), whatever its form (any format
// code but DB and RI counts as MA, as ConvertFormat does).
inline CDataset SampleToRi(CDataset s, int32_t from) { return ConvertSample(s, from, kFormatRI); }
