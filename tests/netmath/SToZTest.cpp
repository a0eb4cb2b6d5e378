// SPDX-License-Identifier: GPL-3.0-or-later
// S to Z and Z11 with port 2 shorted on networks built in code: the worked
// examples, larger networks against an independent solve, singular points,
// refusals, and the independence of the result from the thread split.
#include "netmath/SToZ.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "AllocationFailure.h"
#include "TestSupport.h"
#include "ThreadStartFailure.h"
#include "netmath/Formats.h"
#include "touchstone/Reader.h"
#include "touchstone/Writer.h"

namespace {

using Complex = std::complex<double>;
// Used as an S sample to make a point unconvertible; the tests expect a NaN anywhere in a point's
// matrix to turn that whole point into NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An RI network of one point per entry of `points`, each the samples of
// every trace in trace order.
CTouchstone RiNetwork(const std::vector<std::vector<Complex>>& points, double reference = 50) {
  // Every point must hold the same number of samples, since the trace count comes from the first
  // point alone and points.front() needs at least one point. Sample k of point i becomes point i
  // of trace k, and the frequencies run 1, 2, 3 and so on.
  CTouchstone network;
  network.DataFormat = kFormatRI;
  network.Reference = reference;
  network.Traces.assign(points.front().size(), CTrace{});
  for (std::size_t i = 0; i < points.size(); ++i) {
    network.Frequencies.push_back({1.0 + static_cast<double>(i)});
    for (std::size_t k = 0; k < points[i].size(); ++k)
      network.Traces[k].push_back({points[i][k].real(), points[i][k].imag()});
  }
  return network;
}

// Reads one sample as a complex number, ValueA as the real part and ValueB as the imaginary part,
// which is right only once the network is in RI; the indices are not checked.
Complex Sample(const CTouchstone& network, std::size_t trace, std::size_t point) {
  const CDataset& s = network.Traces[trace][point];
  return {s.ValueA, s.ValueB};
}

// The tolerance is relative but never below the relative value itself. For an expected 150 and a
// relative 1e-13 it is 1.5e-11; for an expected 0 it is 1e-13. Real and imaginary parts are
// compared separately.
void ExpectComplexNear(Complex expected, Complex actual, double relative, const char* name) {
  const double tolerance = relative * std::max(1.0, std::abs(expected));
  EXPECT_NEAR(expected.real(), actual.real(), tolerance) << name;
  EXPECT_NEAR(expected.imag(), actual.imag(), tolerance) << name;
}

// For one port Z = R (1 + S) / (1 - S): S 0.5 gives 50 x 1.5 / 0.5 = 150, S -0.5 gives 50 x 0.5 /
// 1.5 = 50/3, and S j gives 50 j. For the symmetric 2-port, (I - S)^-1 is [[1, 0.5], [0.5, 1]] /
// 0.75, and times (I + S) that is [[5/3, 4/3], [4/3, 5/3]], so Z11 = 250/3 and Z21 = 200/3.
TEST(ConvertSToZ, TheWorkedExamples) {
  const struct {
    const char* Name;
    std::vector<Complex> S, Z;
  } cases[] = {
      {"matched load", {0.0}, {50.0}},
      {"S11 0.5", {0.5}, {150.0}},
      {"S11 -0.5", {-0.5}, {50.0 / 3}},
      {"S11 j", {Complex(0, 1)}, {Complex(0, 50)}},
      {"symmetric 2-port", {0.0, 0.5, 0.5, 0.0}, {250.0 / 3, 200.0 / 3, 200.0 / 3, 250.0 / 3}},
      // Trace order 11, 21, 12, 22: S21 = 0.5, S12 = 0 gives Z21 = 50, Z12 = 0.
      {"one-way 2-port", {0.0, 0.5, 0.0, 0.0}, {50.0, 50.0, 0.0, 50.0}},
  };
  for (const auto& c : cases) {
    CTouchstone network = RiNetwork({c.S});
    const CConversionResult result = ConvertSToZ(network);
    // A conversion must set the kind to Z, leave the samples in RI whatever the input format, keep
    // the reference and report no unconverted point.
    ASSERT_EQ(ConversionStatus::kConverted, result.Status) << c.Name;
    EXPECT_EQ(0, result.UnconvertedPoints) << c.Name;
    EXPECT_EQ(kKindZ, network.ParameterKind) << c.Name;
    EXPECT_EQ(kFormatRI, network.DataFormat) << c.Name;
    EXPECT_EQ(50, network.Reference) << c.Name;
    for (std::size_t k = 0; k < c.Z.size(); ++k) ExpectComplexNear(c.Z[k], Sample(network, k, 0), 1e-13, c.Name);
  }
}

// MA and DB go through ConvertFormat first, so the tolerance (1e-12) is looser than for the worked
// examples to allow for the rounding of that step. The RI network is the reference, and its own
// status is not checked.
TEST(ConvertSToZ, TheSameNetworkInAnyFormatGivesTheSameZ) {
  const std::vector<std::vector<Complex>> points = {{Complex(0.1, -0.2), Complex(0.7, 0.1), Complex(0.6, 0.2), Complex(-0.3, 0.05)},
                                                    {Complex(0.4, 0.4), Complex(0.2, -0.5), Complex(0.3, -0.1), Complex(0.2, 0.0)}};
  CTouchstone ri = RiNetwork(points);
  ConvertSToZ(ri);
  for (int32_t format : {kFormatMA, kFormatDB}) {
    CTouchstone network = RiNetwork(points);
    ASSERT_TRUE(ConvertFormat(network, format));
    ASSERT_EQ(ConversionStatus::kConverted, ConvertSToZ(network).Status);
    EXPECT_EQ(kFormatRI, network.DataFormat);
    for (std::size_t k = 0; k < 4; ++k)
      for (std::size_t i = 0; i < 2; ++i) ExpectComplexNear(Sample(ri, k, i), Sample(network, k, i), 1e-12, "format");
  }
}

// Z = R (I - S)^-1 (I + S) by solving (I - S) X = I + S in long double with
// its own elimination, row by row (element (i, j) at position i N + j).
std::vector<Complex> IndependentZ(const std::vector<Complex>& s, std::size_t n, double r) {
  using Wide = std::complex<long double>;
  // This is the augmented matrix [I - S | I + S], with n rows of 2n columns. If the traces are in
  // column order, reading element (i, j) at i N + j transposes S, but X then comes out transposed
  // in the same way, because (I - S)^-1 and (I + S) commute.
  std::vector<std::vector<Wide>> a(n, std::vector<Wide>(2 * n));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const Wide sij(s[i * n + j].real(), s[i * n + j].imag());
      a[i][j] = Wide(i == j ? 1 : 0) - sij;
      a[i][n + j] = Wide(i == j ? 1 : 0) + sij;
    }
  }
  // This is Gauss-Jordan elimination with partial pivoting. The row with the largest magnitude in
  // the column becomes the pivot, and the column is cleared in every other row, above and below,
  // so the left block ends up diagonal. Columns before col are already zero in the pivot row, so
  // the update starts at col.
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t best = col;
    for (std::size_t row = col + 1; row < n; ++row)
      if (std::abs(a[row][col]) > std::abs(a[best][col])) best = row;
    std::swap(a[col], a[best]);
    for (std::size_t row = 0; row < n; ++row) {
      if (row == col) continue;
      const Wide factor = a[row][col] / a[col][col];
      for (std::size_t k = col; k < 2 * n; ++k) a[row][k] -= factor * a[col][k];
    }
  }
  std::vector<Complex> z(n * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      // With the left block diagonal, each row of the right block divided by its diagonal element
      // is a row of X. Scaling by the reference gives Z before it is narrowed to double.
      const Wide x = a[i][n + j] / a[i][i] * static_cast<long double>(r);
      z[i * n + j] = Complex(static_cast<double>(x.real()), static_cast<double>(x.imag()));
    }
  return z;
}

// `points` random passive-looking S matrices of n ports (|S| below 0.9).
std::vector<std::vector<Complex>> RandomPoints(std::size_t n, std::size_t points, unsigned seed) {
  // The fixed seed makes the points repeatable. Each real and imaginary part lies in [-0.45,
  // 0.45), so the magnitude of each element stays below about 0.64.
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> part(-0.45, 0.45);
  std::vector<std::vector<Complex>> result(points, std::vector<Complex>(n * n));
  for (auto& point : result)
    for (Complex& s : point) s = Complex(part(random), part(random));
  return result;
}

TEST(ConvertSToZ, ThreeAndFourPortsMatchAnIndependentSolve) {
  for (std::size_t n : {3u, 4u}) {
    // The seed is the port count, and the reference is 75 rather than 50, so a conversion that
    // ignored the reference would fail. The bound is relative to each expected element.
    const auto points = RandomPoints(n, 20, static_cast<unsigned>(n));
    CTouchstone network = RiNetwork(points, 75);
    ASSERT_EQ(ConversionStatus::kConverted, ConvertSToZ(network).Status);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const std::vector<Complex> z = IndependentZ(points[i], n, 75);
      for (std::size_t k = 0; k < n * n; ++k) {
        const Complex actual = Sample(network, k, i);
        EXPECT_LE(std::abs(actual - z[k]), 1e-12 * std::abs(z[k])) << n << "-port point " << i << " element " << k;
      }
    }
  }
}

// The whole-network conversion takes shortcuts past the zeros of the
// diagonal matrices; it must give SToZAtFrequency's values exactly.
TEST(ConvertSToZ, EqualsTheSevenMatrixFormulaExactly) {
  // The port counts are 1, 2, 3 and 5 with a reference of 42.5. Equality is exact here: EXPECT_EQ
  // on the doubles, with no tolerance. The status of ConvertSToZ is not checked, but every point
  // must convert through SToZAtFrequency.
  for (std::size_t n : {1u, 2u, 3u, 5u}) {
    const auto points = RandomPoints(n, 10, 100 + static_cast<unsigned>(n));
    CTouchstone network = RiNetwork(points, 42.5);
    ConvertSToZ(network);
    for (std::size_t i = 0; i < points.size(); ++i) {
      CComplexMatrix s(n * n), z(n * n);
      for (std::size_t k = 0; k < n * n; ++k) s[k] = {points[i][k].real(), points[i][k].imag()};
      ASSERT_TRUE(SToZAtFrequency(s, z, 42.5));
      for (std::size_t k = 0; k < n * n; ++k) {
        EXPECT_EQ(z[k].ValueA, network.Traces[k][i].ValueA) << n << " " << i << " " << k;
        EXPECT_EQ(z[k].ValueB, network.Traces[k][i].ValueB) << n << " " << i << " " << k;
      }
    }
  }
}

TEST(ConvertSToZ, TheResultDoesNotDependOnTheThreadSplit) {
  // Six ports give 36 traces of 5001 points each.
  const auto points = RandomPoints(6, 5001, 9);  // enough work for several threads (over 1e6)
  CTouchstone reference = RiNetwork(points);
  // The single-thread run is the reference. It is compared byte for byte with memcmp, so even the
  // sign of zero and the bits of a NaN must agree.
  SetSToZThreads(1);
  ConvertSToZ(reference);
  for (unsigned threads : {2u, 3u, 7u}) {
    CTouchstone network = RiNetwork(points);
    SetSToZThreads(threads);
    ConvertSToZ(network);
    for (std::size_t k = 0; k < network.Traces.size(); ++k)
      ASSERT_EQ(0, std::memcmp(reference.Traces[k].data(), network.Traces[k].data(),
                               network.Traces[k].size() * sizeof(CDataset)))
          << threads << " threads, trace " << k;
  }
  // Puts the thread setting back to 0 so that later tests do not start with 7 threads.
  SetSToZThreads(0);
}

// Workers that the system will not start (a process limit): their points
// are converted on the calling thread, to the same values.
TEST(ConvertSToZ, WorkersThatCannotStartLeaveTheirPointsToTheCaller) {
  // Same seed and size as the thread-split test, so the reference is the same single-thread
  // result.
  const auto points = RandomPoints(6, 5001, 9);
  CTouchstone reference = RiNetwork(points);
  SetSToZThreads(1);
  ConvertSToZ(reference);
  CTouchstone network = RiNetwork(points);
  SetSToZThreads(4);
  {
    // While this guard lives, thread starts are expected to be refused. The conversion must not
    // throw and must still fill every point, and the braces end the guard before the setting is
    // reset.
    CFailedThreadStarts noThreads;
    EXPECT_NO_THROW(ConvertSToZ(network));
    EXPECT_LE(1, noThreads.Refused());  // it did try to start helpers
  }
  SetSToZThreads(0);
  for (std::size_t k = 0; k < network.Traces.size(); ++k)
    ASSERT_EQ(0, std::memcmp(reference.Traces[k].data(), network.Traces[k].data(),
                             network.Traces[k].size() * sizeof(CDataset))) << "trace " << k;
}

// No memory for the result: std::bad_alloc (the window's "Not enough
// memory."), and the network as it was: its samples, its format and its
// kind, whatever format it was in.
TEST(ConvertSToZ, RunningOutOfMemoryChangesNothing) {
  // Two ports and 500 points: each trace holds 500 samples, so the guard's limit equals one trace.
  const auto points = RandomPoints(2, 500, 4);
  const struct {
    const char* Name;
    int32_t Format;
    bool Z11;
  } cases[] = {
      {"S to Z from MA", kFormatMA, false}, {"S to Z from DB", kFormatDB, false},
      {"S to Z from RI", kFormatRI, false}, {"Z11 from MA", kFormatMA, true},
      {"Z11 from DB", kFormatDB, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    CTouchstone network = RiNetwork(points);
    ASSERT_TRUE(ConvertFormat(network, c.Format));
    // A full copy taken before the guard, used after the throw to compare the sample bytes, kind
    // and format.
    const CTouchstone before = network;
    {
      CFailedLargeAllocations noMemory(500 * sizeof(CDataset));  // one trace's worth
      // Both conversions are expected to throw std::bad_alloc on a refused allocation rather than
      // return a status.
      EXPECT_THROW(c.Z11 ? ConvertToZ11Port2Short(network) : ConvertSToZ(network), std::bad_alloc);
      EXPECT_GT(noMemory.Refused(), 0);
    }
    // The kind stays S and the format stays what ConvertFormat made it. So no part of the
    // conversion may have been written into the network before the allocation failed.
    EXPECT_EQ(kKindS, network.ParameterKind);
    EXPECT_EQ(c.Format, network.DataFormat);
    ASSERT_EQ(before.Frequencies.size(), network.Frequencies.size());
    ASSERT_EQ(before.Traces.size(), network.Traces.size());
    for (std::size_t k = 0; k < before.Traces.size(); ++k) {
      ASSERT_EQ(before.Traces[k].size(), network.Traces[k].size());
      EXPECT_EQ(0, std::memcmp(before.Traces[k].data(), network.Traces[k].data(),
                               before.Traces[k].size() * sizeof(CDataset))) << "trace " << k;
    }
    // With memory the same network converts as usual.
    EXPECT_EQ(ConversionStatus::kConverted,
              (c.Z11 ? ConvertToZ11Port2Short(network) : ConvertSToZ(network)).Status);
    EXPECT_EQ(kKindZ, network.ParameterKind);
  }
}

// Each network has three points, with the singular one in the middle. For the matched thru, I - S
// is [[1, -1], [-1, 1]], whose determinant is 0. For the open 1-port, 1 - S is 0. A NaN in one
// sample also makes the point unconverted. Only the middle point turns NaN; the outer points keep
// finite values.
TEST(ConvertSToZ, SingularPointsBecomeNaNAndAreCounted) {
  const struct {
    const char* Name;
    std::vector<Complex> Good, Singular;
  } cases[] = {
      {"matched thru", {0.0, 0.5, 0.5, 0.0}, {0.0, 1.0, 1.0, 0.0}},
      {"open 1-port", {0.5}, {1.0}},
      {"a NaN sample", {0.0, 0.5, 0.5, 0.0}, {0.0, kNaN, 0.5, 0.0}},
  };
  for (const auto& c : cases) {
    CTouchstone network = RiNetwork({c.Good, c.Singular, c.Good});
    const CConversionResult result = ConvertSToZ(network);
    ASSERT_EQ(ConversionStatus::kConverted, result.Status) << c.Name;
    EXPECT_EQ(1, result.UnconvertedPoints) << c.Name;
    for (std::size_t k = 0; k < network.Traces.size(); ++k) {
      EXPECT_TRUE(std::isnan(network.Traces[k][1].ValueA)) << c.Name;
      EXPECT_TRUE(std::isnan(network.Traces[k][1].ValueB)) << c.Name;
      for (std::size_t i : {0u, 2u}) EXPECT_TRUE(std::isfinite(network.Traces[k][i].ValueA)) << c.Name;
    }
  }
  // The message agrees in number with the count and is empty for zero.
  EXPECT_EQ("1 frequency point could not be converted; its values are NaN.", UnconvertedPointsText(1));
  EXPECT_EQ("3 frequency points could not be converted; their values are NaN.", UnconvertedPointsText(3));
  EXPECT_EQ("", UnconvertedPointsText(0));
}

// The NaN of a singular point is written as "NaN" and read back as NaN.
TEST(ConvertSToZ, ASingularPointSurvivesSaveAndReopen) {
  // Z at the outer points is 50 x 1.5 / 0.5 = 150 and 50 x 0.5 / 1.5 = 50/3; the middle S of 1 is
  // singular.
  CTouchstone network = RiNetwork({{0.5}, {1.0}, {-0.5}});
  ConvertSToZ(network);
  std::ostringstream text;
  ASSERT_EQ(WriteStatus::kWritten, WriteTouchstone(network, text).Status);
  CTouchstone reread;
  // The written text is streamed into the failure message so that a parse error shows what was
  // written.
  ASSERT_EQ(ReadStatus::kComplete, LoadNetwork(text.str(), reread).Status) << text.str();
  ASSERT_EQ(3u, reread.Traces.at(0).size());
  EXPECT_EQ(kKindZ, reread.ParameterKind);
  // Compared within 1e-9 rather than exactly, since the values pass through text.
  EXPECT_NEAR(150, reread.Traces[0][0].ValueA, 1e-9);
  EXPECT_TRUE(std::isnan(reread.Traces[0][1].ValueA));
  EXPECT_TRUE(std::isnan(reread.Traces[0][1].ValueB));
  EXPECT_NEAR(50.0 / 3, reread.Traces[0][2].ValueA, 1e-9);
}

TEST(ConvertSToZ, RefusesWithoutChangingAnything) {
  // Each network is built valid and then broken in one way. The reference is not positive and
  // finite; or the last trace is one sample short; or there are five traces, which is not a square
  // count; or each trace has two samples against one frequency.
  const double nan = kNaN, inf = std::numeric_limits<double>::infinity();
  CTouchstone ragged = RiNetwork({{0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4}});
  ragged.Traces[3].pop_back();  // a load that failed within the second record
  CTouchstone fiveTraces = RiNetwork({{0.1, 0.2, 0.3, 0.4, 0.5}});
  CTouchstone shortFrequencyList = RiNetwork({{0.1}, {0.2}});
  shortFrequencyList.Frequencies.pop_back();
  const struct {
    const char* Name;
    CTouchstone Network;
    ConversionStatus Status;
  } cases[] = {
      {"R 0", RiNetwork({{0.5}}, 0), ConversionStatus::kBadReference},
      {"R -50", RiNetwork({{0.5}}, -50), ConversionStatus::kBadReference},
      {"R NaN", RiNetwork({{0.5}}, nan), ConversionStatus::kBadReference},
      {"R inf", RiNetwork({{0.5}}, inf), ConversionStatus::kBadReference},
      {"ragged", ragged, ConversionStatus::kIncomplete},
      {"five traces", fiveTraces, ConversionStatus::kIncomplete},
      {"traces longer than the frequency list", shortFrequencyList, ConversionStatus::kIncomplete},
  };
  // Each refusal must return its status and leave kind S, format MA, the trace count and every
  // sample byte as they were.
  for (const auto& c : cases) {
    CTouchstone network = c.Network;
    ConvertFormat(network, kFormatMA);  // so a premature RI conversion would show
    const CTouchstone before = network;
    EXPECT_EQ(c.Status, ConvertSToZ(network).Status) << c.Name;
    EXPECT_EQ(kKindS, network.ParameterKind) << c.Name;
    EXPECT_EQ(kFormatMA, network.DataFormat) << c.Name;
    ASSERT_EQ(before.Traces.size(), network.Traces.size()) << c.Name;
    for (std::size_t k = 0; k < before.Traces.size(); ++k)
      EXPECT_EQ(0, std::memcmp(before.Traces[k].data(), network.Traces[k].data(),
                               before.Traces[k].size() * sizeof(CDataset))) << c.Name;
  }
  EXPECT_EQ(std::string("The reference impedance must be greater than 0 ohms."),
            ConversionRefusalText(ConversionStatus::kBadReference));
}

// With no traces at all the conversion still succeeds, with no unconverted point. Only the labels
// change, from S in DB to Z in RI.
TEST(ConvertSToZ, AnEmptyNetworkIsOnlyRelabelled) {
  CTouchstone network;
  network.Reference = 50;
  network.DataFormat = kFormatDB;
  const CConversionResult result = ConvertSToZ(network);
  EXPECT_EQ(ConversionStatus::kConverted, result.Status);
  EXPECT_EQ(0, result.UnconvertedPoints);
  EXPECT_EQ(kKindZ, network.ParameterKind);
  EXPECT_EQ(kFormatRI, network.DataFormat);
  EXPECT_TRUE(network.Traces.empty());
}

// With port 2 shorted, the input reflection is Gamma = S11 - S12 S21 / (1 + S22), and Z11 = R (1 +
// Gamma) / (1 - Gamma). Half transmission: Gamma = -0.25, so Z11 = 50 x 0.75 / 1.25 = 30. Matched
// thru: Gamma = -1, so Z11 = 0. Mismatched: Gamma = 0.2 - 0.25 / 1.5 = 1/30, so Z11 = 50 x 31 /
// 29.
TEST(ConvertToZ11Port2Short, TheWorkedExamplesInEveryFormat) {
  const struct {
    const char* Name;
    std::vector<Complex> S;  // 11, 21, 12, 22
    Complex Z11;
  } cases[] = {
      {"half transmission", {0.0, 0.5, 0.5, 0.0}, 30.0},
      {"matched thru", {0.0, 1.0, 1.0, 0.0}, 0.0},
      {"mismatched", {0.2, 0.5, 0.5, 0.5}, 50.0 * 31 / 29},
  };
  for (const auto& c : cases) {
    for (int32_t format : {kFormatRI, kFormatMA, kFormatDB}) {
      CTouchstone network = RiNetwork({c.S, c.S});
      // The half transmission and matched thru cases both have an S11 of 0, so only the mismatched
      // case reaches the DB path.
      if (!ConvertFormat(network, format)) {  // a magnitude of 0 has no dB form
        EXPECT_EQ(kFormatDB, format) << c.Name;
        continue;
      }
      const CConversionResult result = ConvertToZ11Port2Short(network);
      ASSERT_EQ(ConversionStatus::kConverted, result.Status) << c.Name;
      EXPECT_EQ(0, result.UnconvertedPoints) << c.Name;
      // The four traces collapse into a single Z11 trace that keeps both points.
      ASSERT_EQ(1u, network.Traces.size()) << c.Name;
      EXPECT_EQ(kKindZ, network.ParameterKind);
      EXPECT_EQ(kFormatRI, network.DataFormat);
      for (std::size_t i = 0; i < 2; ++i) ExpectComplexNear(c.Z11, Sample(network, 0, i), 1e-12, c.Name);
    }
  }
}

TEST(ConvertToZ11Port2Short, AShortedPort2OrAnOpenGammaGivesNaNThereOnly) {
  // 1 + S22 = 0 at the second point; Gamma = 1 (I - Gamma singular) at the third.
  CTouchstone network = RiNetwork({{0.0, 0.5, 0.5, 0.0}, {0.0, 0.5, 0.5, -1.0}, {1.0, 0.0, 0.0, 0.0}});
  const CConversionResult result = ConvertToZ11Port2Short(network);
  ASSERT_EQ(ConversionStatus::kConverted, result.Status);
  // Both bad points are counted, and the first point keeps its value of 30.
  EXPECT_EQ(2, result.UnconvertedPoints);
  EXPECT_NEAR(30, network.Traces[0][0].ValueA, 1e-12);
  for (std::size_t i : {1u, 2u}) {
    EXPECT_TRUE(std::isnan(network.Traces[0][i].ValueA)) << i;
    EXPECT_TRUE(std::isnan(network.Traces[0][i].ValueB)) << i;
  }
}

// Y parameters with four traces are refused as not two-port S, like the 1-port and 3-port
// networks. A negative reference on a valid two-port gives kBadReference, and a short trace gives
// kIncomplete.
TEST(ConvertToZ11Port2Short, RefusesAnythingButACompleteTwoPortS) {
  CTouchstone yParameters = RiNetwork({{0.0, 0.5, 0.5, 0.0}});
  yParameters.ParameterKind = kKindY;
  CTouchstone ragged = RiNetwork({{0.0, 0.5, 0.5, 0.0}, {0.0, 0.5, 0.5, 0.0}});
  ragged.Traces[2].pop_back();
  const struct {
    const char* Name;
    CTouchstone Network;
    ConversionStatus Status;
  } cases[] = {
      {"1-port", RiNetwork({{0.5}}), ConversionStatus::kNotTwoPortS},
      {"3-port", RiNetwork({std::vector<Complex>(9, 0.1)}), ConversionStatus::kNotTwoPortS},
      {"Y parameters", yParameters, ConversionStatus::kNotTwoPortS},
      {"R -50", RiNetwork({{0.0, 0.5, 0.5, 0.0}}, -50), ConversionStatus::kBadReference},
      {"ragged", ragged, ConversionStatus::kIncomplete},
  };
  for (const auto& c : cases) {
    CTouchstone network = c.Network;
    EXPECT_EQ(c.Status, ConvertToZ11Port2Short(network).Status) << c.Name;
    // After a refusal the trace count, the kind and the first sample must all match the input.
    EXPECT_EQ(c.Network.Traces.size(), network.Traces.size()) << c.Name;
    EXPECT_EQ(c.Network.ParameterKind, network.ParameterKind) << c.Name;
    EXPECT_EQ(c.Network.Traces[0][0].ValueA, network.Traces[0][0].ValueA) << c.Name;
  }
  EXPECT_EQ(std::string("Conversion works only on 2 port s-parameter."),
            ConversionRefusalText(ConversionStatus::kNotTwoPortS));
}

}  // namespace
