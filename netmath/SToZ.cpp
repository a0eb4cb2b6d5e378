#include "netmath/SToZ.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "netmath/Formats.h"
#include "touchstone/VectorState.h"
#include "workers/Workers.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::atomic<unsigned> requestedThreads{0};

struct CFree {
  void operator()(CDataset* p) const { std::free(p); }
};

bool ValidReference(double r) { return r > 0 && std::isfinite(r) && std::isfinite(1.0 / r); }

// Every trace holds one sample per frequency point.
bool SamplesComplete(const CTouchstone& network) {
  for (const CTrace& trace : network.Traces)
    if (trace.size() != network.Frequencies.size()) return false;
  return true;
}

bool IsFinite(const CDataset& sample) {
  return std::isfinite(sample.ValueA) && std::isfinite(sample.ValueB);
}

void FillNaN(CDataset* values, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) values[k] = CDataset{kNaN, kNaN};
}

// The scalings of the formula: F = f I with f = sqrt(1/R), and F^-1 = finv I
// with finv = 1 / f divided as the inversion divides it.
struct CScaling {
  double F = 0.0, Finv = 0.0;
  explicit CScaling(double reference) {
    F = std::sqrt(1.0 / reference);
    CDataset inverse;
    ComplexDiv(CDataset{1.0, 0.0}, CDataset{F, 0.0}, inverse);
    Finv = inverse.ValueA;
  }
};

// One frequency point of ConvertSToZ on memory owned by one worker.
//
// SToZAtFrequency multiplies by the diagonal matrices F^-1, S Zref + Zref
// and F in full; every product with one of their zeros adds a signed zero
// to a sum, which changes no value. Dropping those products leaves, in the
// same order of operations:
//   E = (I - S)^-1, inverted exactly as InvertMatrix does;
//   D(i, j) = finv E(i, j);   M(i, j) = R S(i, j) + [i = j] R;
//   P = D M, each sum over k in increasing order from 0;   Z = f P.
class CPointConverter {
 public:
  CPointConverter(std::size_t n, double reference)
      : n_(n), r_(reference), scaling_(reference), s_(n * n), d_(n * n), work_(2 * n * n),
        e_(n * n), m_(n * n), p_(n * n) {}

  // s: the N x N samples of one point; z receives Z (NaN when false).
  bool Convert(const CDataset* s, CDataset* z) {
    const std::size_t n = n_, count = n * n;
    for (std::size_t k = 0; k < count; ++k) {
      if (!IsFinite(s[k])) {
        FillNaN(z, count);
        return false;
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) {
        const CDataset& sij = s[i * n + j];
        d_[i * n + j] = CDataset{(i == j ? 1.0 : 0.0) - sij.ValueA, 0.0 - sij.ValueB};
      }
    }
    if (!GaussJordanInvert(d_.data(), n, work_.data(), e_.data())) {
      FillNaN(z, count);
      return false;
    }
    for (std::size_t k = 0; k < count; ++k) {
      d_[k] = CDataset{scaling_.Finv * e_[k].ValueA, scaling_.Finv * e_[k].ValueB};
      m_[k] = CDataset{s[k].ValueA * r_, s[k].ValueB * r_};
    }
    for (std::size_t i = 0; i < n; ++i) m_[i * n + i].ValueA += r_;
    for (std::size_t i = 0; i < n; ++i) {
      CDataset* row = &p_[i * n];
      std::fill(row, row + n, CDataset{});
      for (std::size_t k = 0; k < n; ++k) AddScaledRow(row, &m_[k * n], d_[i * n + k], n);
    }
    for (std::size_t k = 0; k < count; ++k) {
      z[k] = CDataset{p_[k].ValueA * scaling_.F, p_[k].ValueB * scaling_.F};
    }
    return true;
  }

  // Converts points [first, last) of `network` into `result`, which holds
  // trace k's point i at k * points + i; returns the number of points that
  // could not be converted.
  int64_t ConvertPoints(const CTouchstone& network, CDataset* result, std::size_t first,
                        std::size_t last) {
    const std::size_t count = n_ * n_, points = network.Frequencies.size();
    std::vector<CDataset> z(count);
    int64_t failed = 0;
    for (std::size_t i = first; i < last; ++i) {
      for (std::size_t k = 0; k < count; ++k) s_[k] = network.Traces[k][i];
      if (!Convert(s_.data(), z.data())) ++failed;
      for (std::size_t k = 0; k < count; ++k) result[k * points + i] = z[k];
    }
    return failed;
  }

 private:
  std::size_t n_;
  double r_;
  CScaling scaling_;
  std::vector<CDataset> s_, d_, work_, e_, m_, p_;
};

unsigned WorkerCount(std::size_t points, std::size_t ports) {
  // Below about a million complex multiply-adds a thread costs more than it saves.
  const double work = static_cast<double>(points) * static_cast<double>(ports * ports * ports);
  if (work < 1e6) return 1;
  unsigned threads = requestedThreads.load();
  if (threads == 0) threads = WorkerThreadCount();
  return static_cast<unsigned>(std::min<std::size_t>(threads, points));
}

// Z of every point into `result` (trace-major, see ConvertPoints), the
// points split into one contiguous run per worker. A worker that cannot be
// started leaves its run to the others (ParallelFor).
int64_t ConvertAllPoints(const CTouchstone& network, CDataset* result) {
  const std::size_t n = static_cast<std::size_t>(network.PortCount());
  const std::size_t points = network.Frequencies.size();
  const unsigned workers = WorkerCount(points, n);
  std::vector<int64_t> failed(workers, 0);
  ParallelFor(workers, workers, [&](std::size_t w) {
    const std::size_t first = points * w / workers, last = points * (w + 1) / workers;
    CPointConverter converter(n, network.Reference);
    failed[w] = converter.ConvertPoints(network, result, first, last);
  });
  int64_t total = 0;
  for (int64_t count : failed) total += count;
  return total;
}

}  // namespace

const char* ConversionRefusalText(ConversionStatus status) {
  switch (status) {
    case ConversionStatus::kConverted: return "";
    case ConversionStatus::kNotTwoPortS: return "Conversion works only on 2 port s-parameter.";
    case ConversionStatus::kBadReference:
      return "The reference impedance must be greater than 0 ohms.";
    case ConversionStatus::kIncomplete:
      return "The network is incomplete (its traces do not form a full port matrix), so it "
             "cannot be converted.";
    case ConversionStatus::kHybridNotTwoPort:
      return "H- and G-parameters exist only for 2-port networks.";
    case ConversionStatus::kOddPortCount:
      return "Mixed-mode parameters need an even number of ports.";
    case ConversionStatus::kRenormalizeNotS:
      return "Only S-parameters can be renormalised; convert to S first.";
    case ConversionStatus::kMixedModeNotS:
      return "Only S-parameters convert between single-ended and mixed mode; convert to S first.";
    case ConversionStatus::kBadPairing:
      return "The pairs must use every port of the network exactly once.";
    case ConversionStatus::kAlreadyMixedMode:
      return "The network is already mixed-mode; convert it back to single-ended first.";
    case ConversionStatus::kNotMixedMode:
      return "The network is not mixed-mode; give the pairs it was made from.";
  }
  return "";
}

std::string UnconvertedPointsText(int64_t points) {
  if (points <= 0) return {};
  if (points == 1) return "1 frequency point could not be converted; its values are NaN.";
  return std::to_string(points) + " frequency points could not be converted; their values are NaN.";
}

bool SToZAtFrequency(const CComplexMatrix& s, CComplexMatrix& z, double reference) {
  const std::size_t n = MatrixOrder(s);
  CComplexMatrix identity(n * n), zref(n * n), f(n * n), finv(n * n), d(n * n), e(n * n), p(n * n);
  SetIdentity(identity);
  SetScalarDiagonal(zref, reference);
  SetScalarDiagonal(f, std::sqrt(1.0 / reference));
  InvertMatrix(f, finv);                     // sqrt(R) I
  SubtractMatrices(identity, s, d);          // I - S
  if (!InvertMatrix(d, e)) {                 // (I - S)^-1
    FillNaN(z.data(), z.size());
    return false;
  }
  MultiplyMatrices(finv, e, d);              // F^-1 (I - S)^-1
  MultiplyMatrices(s, zref, e);              // S Zref
  AddMatrices(e, zref, e);                   // S Zref + Zref
  MultiplyMatrices(d, e, p);
  MultiplyMatrices(p, f, z);
  return true;
}

CConversionResult ConvertSToZ(CTouchstone& network) {
  ClearUpperVectorState();
  const std::size_t ports = static_cast<std::size_t>(network.PortCount());
  if (!ValidReference(network.Reference)) return {ConversionStatus::kBadReference};
  if (ports * ports != network.Traces.size() || !SamplesComplete(network))
    return {ConversionStatus::kIncomplete};

  ConvertFormat(network, kFormatRI);  // into RI never refuses
  CConversionResult result;
  if (!network.Traces.empty()) {
    // The result buffer: every trace of every point, its pages touched in
    // bulk first, filled by the workers, copied into the network only once
    // it is complete.
    const std::size_t points = network.Frequencies.size();
    const std::unique_ptr<CDataset[], CFree> z(
        static_cast<CDataset*>(std::malloc(network.Traces.size() * points * sizeof(CDataset) + 1)));
    if (!z) throw std::bad_alloc();
    PopulateFreshMemory(z.get(), network.Traces.size() * points * sizeof(CDataset),
                        WorkerCount(points, ports));
    result.UnconvertedPoints = ConvertAllPoints(network, z.get());
    for (std::size_t k = 0; k < network.Traces.size(); ++k)
      std::memcpy(network.Traces[k].data(), z.get() + k * points, points * sizeof(CDataset));
  }
  network.DataFormat = kFormatRI;
  network.ParameterKind = kKindZ;
  return result;
}

CConversionResult ConvertToZ11Port2Short(CTouchstone& network) {
  if (network.ParameterKind != kKindS || network.Traces.size() != 4)
    return {ConversionStatus::kNotTwoPortS};
  if (!ValidReference(network.Reference)) return {ConversionStatus::kBadReference};
  if (!SamplesComplete(network)) return {ConversionStatus::kIncomplete};

  ConvertFormat(network, kFormatRI);
  // Gamma = S11 - S21 S12 / (1 + S22): port 1's reflection with a short
  // (reflection -1) at port 2. Trace order 11, 21, 12, 22.
  CTrace& s11 = network.Traces[0];
  const CTrace &s21 = network.Traces[1], &s12 = network.Traces[2], &s22 = network.Traces[3];
  const CDataset one{1.0, 0.0};
  for (std::size_t i = 0; i < s11.size(); ++i) {
    CDataset num, den, q;
    ComplexMul(s21[i], s12[i], num);
    ComplexAdd(one, s22[i], den);
    if (ComplexDiv(num, den, q)) ComplexSub(s11[i], q, s11[i]);
    else s11[i] = CDataset{kNaN, kNaN};  // port 2 itself a short: counted below
  }
  network.Traces.resize(1);
  network.Traces.shrink_to_fit();
  return ConvertSToZ(network);
}

void SetSToZThreads(unsigned threads) { requestedThreads = threads; }
