#include "netmath/Formats.h"
#include "touchstone/VectorState.h"

#include <cmath>

namespace {

// The constants of the conversions: pi and the factors of degrees, as used
// by every tool that shares these files.
constexpr double kPi = 3.141592653589793;
constexpr double kOneOverPi = 1.0 / kPi;

// degrees * pi * (1/180), multiplied in that order: (d * pi) * (1/180).
inline double ToRadians(double degrees) { return degrees * kPi * (1.0 / 180.0); }

// Into (-180, 180]: 190 -> -170, -180 -> 180, 360 -> 0.
double WrapDegrees(double degrees) {
  if (degrees > -180.0 && degrees <= 180.0) return degrees;
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped > 180.0) wrapped -= 360.0;
  else if (wrapped <= -180.0) wrapped += 360.0;
  return wrapped;
}

template <typename Step>
void ForEachSample(CTouchstone& network, Step step) {
  for (CTrace& trace : network.Traces)
    for (CDataset& sample : trace) step(sample);
}

template <typename Test>
bool AnySample(const CTouchstone& network, Test test) {
  for (const CTrace& trace : network.Traces)
    for (const CDataset& sample : trace)
      if (test(sample)) return true;
  return false;
}

// The angle of re + j im in degrees, for a sample that is not purely
// imaginary: (1, 1) -> 45, (-1, 1) -> 135, (-1, -1) -> -135, (-0.5, 0) -> 180.
inline double AngleDegrees(double re, double im) {
  if (im == 0) return re >= 0 ? 0.0 : 180.0;
  const double a = std::atan(im / re) * 180.0 * kOneOverPi;
  if (re > 0) return a;
  return im > 0 ? a + 180.0 : a - 180.0;
}

}  // namespace

namespace {

inline void SampleMaToRi(CDataset& sample) {
  const double m = sample.ValueA;
  const double theta = ToRadians(sample.ValueB);
  sample.ValueA = m * std::cos(theta);
  sample.ValueB = m * std::sin(theta);
}

inline void SampleDbToMa(CDataset& sample) { sample.ValueA = std::pow(10.0, 0.05 * sample.ValueA); }

}  // namespace

CDataset SampleAsRi(CDataset sample, int32_t format) {
  if (format == kFormatRI) return sample;
  if (format == kFormatDB) SampleDbToMa(sample);
  SampleMaToRi(sample);
  return sample;
}

void MaToRi(CTouchstone& network) {
  ClearUpperVectorState();
  ForEachSample(network, SampleMaToRi);
  network.DataFormat = kFormatRI;
}

bool MaToDb(CTouchstone& network) {
  ClearUpperVectorState();
  if (AnySample(network, [](const CDataset& sample) { return sample.ValueA == 0; })) return false;
  ForEachSample(network, [](CDataset& sample) {
    if (sample.ValueA < 0) {
      sample.ValueA = -sample.ValueA;
      sample.ValueB = WrapDegrees(sample.ValueB + 180.0);
    }
    sample.ValueA = 20.0 * std::log10(sample.ValueA);
  });
  network.DataFormat = kFormatDB;
  return true;
}

void DbToMa(CTouchstone& network) {
  ClearUpperVectorState();
  ForEachSample(network, SampleDbToMa);
  network.DataFormat = kFormatMA;
}

bool RiToMa(CTouchstone& network) {
  ClearUpperVectorState();
  if (AnySample(network, [](const CDataset& s) { return s.ValueB != 0 && s.ValueA == 0; })) return false;
  ForEachSample(network, [](CDataset& sample) {
    const double re = sample.ValueA, im = sample.ValueB;
    sample.ValueA = std::sqrt(re * re + im * im);
    sample.ValueB = AngleDegrees(re, im);
  });
  network.DataFormat = kFormatMA;
  return true;
}

void DbToRi(CTouchstone& network) {
  DbToMa(network);
  MaToRi(network);
}

bool ConvertFormat(CTouchstone& network, int32_t format) {
  const int32_t from = network.DataFormat;
  if (from == format) return true;
  switch (format) {
    case kFormatMA:
      if (from == kFormatDB) DbToMa(network);
      else return RiToMa(network);
      return true;
    case kFormatDB:
      if (from == kFormatMA) return MaToDb(network);
      if (!RiToMa(network)) return false;
      if (MaToDb(network)) return true;
      MaToRi(network);
      return false;
    case kFormatRI:
      if (from == kFormatDB) DbToRi(network);
      else MaToRi(network);
      return true;
    default:
      return false;
  }
}
