// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "netmath/SampleFormats.h"
#include "touchstone/VectorState.h"
#include "workers/Workers.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::atomic<unsigned> requestedThreads{0};

// The result buffer is raw memory from operator new: not zero-filled, so
// that each worker touches its own pages first.
struct CRawDelete {
  void operator()(CDataset* p) const { ::operator delete(p); }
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
    const int32_t format = network.DataFormat;
    std::vector<CDataset> z(count);
    int64_t failed = 0;
    for (std::size_t i = first; i < last; ++i) {
      for (std::size_t k = 0; k < count; ++k) s_[k] = SampleToRi(network.Traces[k][i], format);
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
// points split into one contiguous run per worker. Reads the network and
// changes nothing in it. A worker that cannot be started leaves its run to
// the others (ParallelFor); a failed allocation in a worker is thrown again
// here, before anything was copied into the network.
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

  CConversionResult result;
  if (!network.Traces.empty()) {
    // The result buffer: every trace of every point, its pages touched in
    // bulk first, filled by the workers, copied into the network only once
    // it is complete. The workers read the samples as RI (the format
    // buttons' arithmetic) without converting the network first: until the
    // copy nothing has changed, so a conversion that runs out of memory
    // leaves the network, its format and its kind as they were.
    const std::size_t points = network.Frequencies.size();
    const std::unique_ptr<CDataset[], CRawDelete> z(
        static_cast<CDataset*>(::operator new(network.Traces.size() * points * sizeof(CDataset))));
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

  // Gamma = S11 - S21 S12 / (1 + S22): port 1's reflection with a short
  // (reflection -1) at port 2. Trace order 11, 21, 12, 22. Gamma goes into a
  // 1-port network of its own, which is converted before the 2-port changes
  // at all: running out of memory on the way changes nothing.
  const int32_t format = network.DataFormat;
  const std::size_t points = network.Frequencies.size();
  CTouchstone single;
  single.ParameterKind = kKindS;
  single.DataFormat = kFormatRI;
  single.Reference = network.Reference;
  single.Traces.emplace_back(points);
  CTrace& gamma = single.Traces[0];
  const CDataset one{1.0, 0.0};
  for (std::size_t i = 0; i < points; ++i) {
    const CDataset s11 = SampleToRi(network.Traces[0][i], format);
    const CDataset s21 = SampleToRi(network.Traces[1][i], format);
    const CDataset s12 = SampleToRi(network.Traces[2][i], format);
    const CDataset s22 = SampleToRi(network.Traces[3][i], format);
    CDataset num, den, q;
    ComplexMul(s21, s12, num);
    ComplexAdd(one, s22, den);
    if (ComplexDiv(num, den, q)) ComplexSub(s11, q, gamma[i]);
    else gamma[i] = CDataset{kNaN, kNaN};  // port 2 itself a short: counted below
  }
  // The 1-port borrows the frequency list for the conversion and gives it
  // back on every way out.
  struct CBorrowed {
    CFrequencyList& Owner;
    CFrequencyList& Borrower;
    ~CBorrowed() { Owner.swap(Borrower); }
  } borrowed{network.Frequencies, single.Frequencies};
  single.Frequencies.swap(network.Frequencies);
  const CConversionResult result = ConvertSToZ(single);
  network.Traces.swap(single.Traces);  // the 2-port's traces go with `single`
  network.DataFormat = single.DataFormat;
  network.ParameterKind = single.ParameterKind;
  return result;
}

void SetSToZThreads(unsigned threads) { requestedThreads = threads; }
