// SPDX-License-Identifier: GPL-3.0-or-later
// Complex samples and matrices: division that scales tiny and huge divisors,
// the magnitude without overflow, and the Gauss-Jordan inversion's pivoting.
#include "netmath/Complex.h"

#include <cmath>
#include <cstring>
#include <random>
#include <limits>

#include "TestSupport.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ComplexDiv, DividesAnyNonZeroDivisorAndRefusesZero) {
  const struct {
    const char* Name;
    CDataset X, D, Quotient;
  } cases[] = {
      {"real", {6, 0}, {2, 0}, {3, 0}},
      {"by j", {1, 0}, {0, 1}, {0, -1}},
      {"(1 + 2j) / (3 - 4j)", {1, 2}, {3, -4}, {-0.2, 0.4}},
      // |d|^2 underflows to 0: the textbook formula would refuse.
      {"tiny divisor", {1, 1}, {1e-170, 1e-170}, {1e170, 0}},
      {"tiny imaginary divisor", {2, 0}, {0, 1e-200}, {0, -2e200}},
      // |d|^2 overflows to infinity: the textbook formula would give 0.
      {"huge divisor", {1e200, 1e200}, {1e200, -1e200}, {0, 1}},
      // |d|^2 subnormal: the textbook formula would lose digits.
      {"subnormal square", {3, 0}, {1.5e-160, 0}, {2e160, 0}},
  };
  for (const auto& c : cases) {
    CDataset out{-7, -7};
    ASSERT_TRUE(ComplexDiv(c.X, c.D, out)) << c.Name;
    EXPECT_NEAR(c.Quotient.ValueA, out.ValueA, 1e-15 * std::abs(c.Quotient.ValueA) + 1e-300) << c.Name;
    EXPECT_NEAR(c.Quotient.ValueB, out.ValueB, 1e-15 * std::abs(c.Quotient.ValueB) + 1e-300) << c.Name;
  }
  CDataset out{-7, -7};
  EXPECT_FALSE(ComplexDiv({1, 1}, {0, 0}, out));
  EXPECT_EQ(-7, out.ValueA);
  EXPECT_EQ(-7, out.ValueB);
  EXPECT_FALSE(ComplexDiv({1, 1}, {-0.0, 0}, out));
}

TEST(ComplexAbs, MeasuresWithoutOverflow) {
  EXPECT_EQ(5, ComplexAbs({3, 4}));
  EXPECT_EQ(5, ComplexAbs({-4, -3}));
  EXPECT_EQ(0, ComplexAbs({0, 0}));
  EXPECT_EQ(2, ComplexAbs({0, -2}));
  EXPECT_CLOSE(std::sqrt(2.0) * 1e200, ComplexAbs({1e200, 1e200}));
  EXPECT_CLOSE(std::sqrt(2.0) * 1e-200, ComplexAbs({1e-200, -1e-200}));
  EXPECT_TRUE(std::isnan(ComplexAbs({kNaN, 1})));
}

TEST(MatrixOperations, WorkOnNByNLists) {
  CComplexMatrix a = {{1, 1}, {2, 0}, {0, 3}, {4, -1}}, b(4), c(4);
  EXPECT_EQ(2u, MatrixOrder(a));
  EXPECT_EQ(2u, MatrixOrder(CComplexMatrix(5)));  // a matrix's N: integer square root
  SetScalarDiagonal(b, 50);
  MultiplyMatrices(a, b, c);  // a * 50 I
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(50 * a[k].ValueA, c[k].ValueA);
    EXPECT_EQ(50 * a[k].ValueB, c[k].ValueB);
  }
  MultiplyMatrices(a, a, c);  // (0,0): (1+j)(1+j) + 2 * 3j = 2j + 6j
  EXPECT_EQ(0, c[0].ValueA);
  EXPECT_EQ(8, c[0].ValueB);
  SwapRows(a, 0, 1);
  EXPECT_EQ(3, a[0].ValueB);
  EXPECT_EQ(1, a[2].ValueA);
  SubtractMatrices(a, a, a);
  for (const CDataset& element : a) EXPECT_EQ(0, element.ValueA);
}

// A times its inverse is the identity.
void ExpectInverse(const CComplexMatrix& a, const CComplexMatrix& inverse, double tolerance) {
  const std::size_t n = MatrixOrder(a);
  CComplexMatrix product(n * n);
  MultiplyMatrices(a, inverse, product);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      EXPECT_NEAR(i == j ? 1 : 0, product[i * n + j].ValueA, tolerance) << i << "," << j;
      EXPECT_NEAR(0, product[i * n + j].ValueB, tolerance) << i << "," << j;
    }
  }
}

TEST(InvertMatrix, InvertsWithRowSwapsWhereTheDiagonalIsSmall) {
  // A zero and a tiny leading element: without pivoting the first fails and
  // the second loses every digit.
  const CComplexMatrix swapped = {{0, 0}, {1, 0}, {0, 1}, {0, 0}};
  const CComplexMatrix tiny = {{1e-20, 0}, {1, 0}, {1, 0}, {1, 0}};
  const CComplexMatrix complex3 = {{2, 1}, {0, -1}, {1, 0}, {1, 1}, {3, 0}, {0, 2}, {0, 0}, {1, -2}, {4, 1}};
  for (const CComplexMatrix* a : {&swapped, &tiny, &complex3}) {
    CComplexMatrix inverse(a->size());
    ASSERT_TRUE(InvertMatrix(*a, inverse));
    ExpectInverse(*a, inverse, 1e-15);
  }
  // Tiny but non-zero pivots throughout: divided, not skipped.
  const CComplexMatrix small = {{1e-170, 0}, {0, 0}, {0, 0}, {0, 1e-170}};
  CComplexMatrix inverse(4);
  ASSERT_TRUE(InvertMatrix(small, inverse));
  EXPECT_CLOSE(1e170, inverse[0].ValueA);
  EXPECT_CLOSE(-1e170, inverse[3].ValueB);
}

TEST(InvertMatrix, TheUpperRowWinsAPivotTie) {
  // Column 0 holds 1 and -1: equal magnitudes, so row 0 stays the pivot.
  // Taking row 1 first would give 0.74999999999999989 and -0.25000000000000011.
  const CComplexMatrix a = {{1, 0}, {0.1, 0}, {-1, 0}, {0.3, 0}};
  CComplexMatrix inverse(4);
  ASSERT_TRUE(InvertMatrix(a, inverse));
  EXPECT_EQ(0.75, inverse[0].ValueA);
  EXPECT_EQ(-0.24999999999999997, inverse[1].ValueA);
}

// The elimination step by step on whole rows of W and V with the sample
// operations, for comparison with the inversion's own bookkeeping.
bool InvertStepByStep(const CComplexMatrix& a, CComplexMatrix& b) {
  const std::size_t n = MatrixOrder(a);
  CComplexMatrix w = a, v(n * n);
  SetIdentity(v);
  for (std::size_t i = 0; i < n; ++i) {
    double best = 0;
    std::size_t p = i;
    for (std::size_t j = i; j < n; ++j) {
      const double m = ComplexAbs(w[j * n + i]);
      if (m > best) {
        best = m;
        p = j;
      }
    }
    if (best == 0) return false;
    if (p != i) {
      SwapRows(w, i, p);
      SwapRows(v, i, p);
    }
    const CDataset pivot = w[i * n + i];
    for (std::size_t k = 0; k < n; ++k) {
      CDataset t;
      ComplexDiv(w[i * n + k], pivot, t);
      w[i * n + k] = t;
      ComplexDiv(v[i * n + k], pivot, t);
      v[i * n + k] = t;
    }
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const CDataset factor = w[j * n + i];
      for (std::size_t k = 0; k < n; ++k) {
        CDataset t;
        ComplexMul(factor, w[i * n + k], t);
        ComplexSub(w[j * n + k], t, w[j * n + k]);
        ComplexMul(factor, v[i * n + k], t);
        ComplexSub(v[j * n + k], t, v[j * n + k]);
      }
    }
  }
  b = v;
  return true;
}

TEST(InvertMatrix, EqualsTheStepByStepEliminationBitForBit) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> part(-1, 1);
  std::uniform_int_distribution<int> scale(-170, 170);
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = 1 + round % 7;
    CComplexMatrix a(n * n);
    // Every fourth matrix spans tiny to huge magnitudes, so scaled
    // divisions and lost digits show too.
    for (CDataset& element : a) {
      const double factor = round % 4 == 3 ? std::pow(10.0, scale(random)) : 1.0;
      element = {part(random) * factor, part(random) * factor};
    }
    CComplexMatrix expected(n * n), actual(n * n);
    const bool invertible = InvertStepByStep(a, expected);
    ASSERT_EQ(invertible, InvertMatrix(a, actual)) << round;
    if (invertible) {
      ASSERT_EQ(0, std::memcmp(expected.data(), actual.data(), n * n * sizeof(CDataset))) << round;
    }
  }
}

TEST(InvertMatrix, RefusesSingularMatricesAndLeavesTheTargetAlone) {
  const CComplexMatrix zeroColumn = {{0, 0}, {1, 0}, {0, 0}, {2, 0}};
  const CComplexMatrix dependentRows = {{1, 1}, {2, 2}, {2, 2}, {4, 4}};
  const CComplexMatrix notANumber = {{kNaN, 0}, {1, 0}, {0, 0}, {1, 0}};  // NaN is no pivot
  const CComplexMatrix zero(9);
  for (const CComplexMatrix* a : {&zeroColumn, &dependentRows, &notANumber, &zero}) {
    CComplexMatrix target(a->size(), CDataset{7, 7});
    EXPECT_FALSE(InvertMatrix(*a, target));
    for (const CDataset& element : target) EXPECT_EQ(7, element.ValueA);
  }
}

}  // namespace
