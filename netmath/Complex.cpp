// SPDX-License-Identifier: GPL-3.0-or-later
#include "netmath/Complex.h"

#include <cfloat>
#include <cmath>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The divisor of a whole row, prepared once: every element of the row is
// then divided exactly as ComplexDiv would divide it on its own.
struct CDivisor {
  CDataset D;
  double Norm = 0.0;      // |d|^2, when Textbook
  bool Textbook = false;  // |d|^2 is a normal double
  bool ReDominant = false;
  double Ratio = 0.0, Denominator = 0.0;  // Smith's scaling otherwise

  explicit CDivisor(const CDataset& d) : D(d) {
    Norm = d.ValueA * d.ValueA + d.ValueB * d.ValueB;
    Textbook = Norm >= DBL_MIN && Norm <= DBL_MAX;
    if (Textbook) return;
    ReDominant = std::fabs(d.ValueA) >= std::fabs(d.ValueB);
    if (ReDominant) {
      Ratio = d.ValueB / d.ValueA;
      Denominator = d.ValueA + d.ValueB * Ratio;
    } else {
      Ratio = d.ValueA / d.ValueB;
      Denominator = d.ValueA * Ratio + d.ValueB;
    }
  }
  bool IsZero() const { return D.ValueA == 0 && D.ValueB == 0; }

  void Divide(const CDataset& x, CDataset& out) const {
    double re, im;
    if (Textbook) {
      re = (x.ValueA * D.ValueA + x.ValueB * D.ValueB) / Norm;
      im = (x.ValueB * D.ValueA - x.ValueA * D.ValueB) / Norm;
    } else if (ReDominant) {
      re = (x.ValueA + x.ValueB * Ratio) / Denominator;
      im = (x.ValueB - x.ValueA * Ratio) / Denominator;
    } else {
      re = (x.ValueA * Ratio + x.ValueB) / Denominator;
      im = (x.ValueB * Ratio - x.ValueA) / Denominator;
    }
    out.ValueA = re;
    out.ValueB = im;
  }

  // Divides `count` samples in place: the textbook case, two lanes at once.
  void DivideRow(CDataset* row, std::size_t count) const {
#if defined(__SSE2__)
    if (Textbook) {
      // (x.re d.re + x.im d.im, x.im d.re - x.re d.im) / |d|^2, lane by lane
      // the same operations in the same order as Divide.
      const __m128d re = _mm_set1_pd(D.ValueA);
      const __m128d im = _mm_set_pd(-D.ValueB, D.ValueB);
      const __m128d norm = _mm_set1_pd(Norm);
      for (std::size_t k = 0; k < count; ++k) {
        double* p = &row[k].ValueA;
        const __m128d x = _mm_loadu_pd(p);
        const __m128d swapped = _mm_shuffle_pd(x, x, 1);
        _mm_storeu_pd(p, _mm_div_pd(_mm_add_pd(_mm_mul_pd(x, re), _mm_mul_pd(swapped, im)), norm));
      }
      return;
    }
#endif
    for (std::size_t k = 0; k < count; ++k) Divide(row[k], row[k]);
  }
};

// target(k) <- target(k) -/+ factor * source(k) for k < count, with the
// products of ComplexMul and the difference or sum of ComplexSub/ComplexAdd.
template <bool Subtract>
inline void AccumulateScaledRow(CDataset* target, const CDataset* source, const CDataset& factor,
                                std::size_t count) {
#if defined(__SSE2__)
  // factor * s = (f.re s.re + (-f.im) s.im, f.re s.im + f.im s.re): the same
  // roundings as ComplexMul, since x + (-y) is exactly x - y.
  const __m128d re = _mm_set1_pd(factor.ValueA);
  const __m128d im = _mm_set_pd(factor.ValueB, -factor.ValueB);
  for (std::size_t k = 0; k < count; ++k) {
    const __m128d s = _mm_loadu_pd(&source[k].ValueA);
    const __m128d product = _mm_add_pd(_mm_mul_pd(re, s), _mm_mul_pd(im, _mm_shuffle_pd(s, s, 1)));
    double* t = &target[k].ValueA;
    const __m128d old = _mm_loadu_pd(t);
    _mm_storeu_pd(t, Subtract ? _mm_sub_pd(old, product) : _mm_add_pd(old, product));
  }
#else
  CDataset product;
  for (std::size_t k = 0; k < count; ++k) {
    ComplexMul(factor, source[k], product);
    if (Subtract) ComplexSub(target[k], product, target[k]);
    else ComplexAdd(target[k], product, target[k]);
  }
#endif
}

}  // namespace

bool ComplexDiv(const CDataset& x, const CDataset& d, CDataset& out) {
  const CDivisor divisor(d);
  if (divisor.IsZero()) return false;
  divisor.Divide(x, out);
  return true;
}

double ComplexAbs(const CDataset& z) {
  const double a = std::fabs(z.ValueA);
  const double b = std::fabs(z.ValueB);
  if (a > b) {
    const double r = b / a;
    return a * std::sqrt(1.0 + r * r);
  }
  if (b == 0) return 0.0;
  const double r = a / b;
  return b * std::sqrt(1.0 + r * r);
}

std::size_t MatrixOrder(const CComplexMatrix& a) {
  auto n = static_cast<std::size_t>(std::sqrt(static_cast<double>(a.size())));
  while (n * n > a.size()) --n;
  while ((n + 1) * (n + 1) <= a.size()) ++n;
  return n;
}

void SetScalarDiagonal(CComplexMatrix& a, double x) {
  const std::size_t n = MatrixOrder(a);
  for (CDataset& element : a) element = CDataset{};
  for (std::size_t i = 0; i < n; ++i) a[i * n + i] = CDataset{x, 0.0};
}

void SetIdentity(CComplexMatrix& a) { SetScalarDiagonal(a, 1.0); }

void CopyMatrix(const CComplexMatrix& a, CComplexMatrix& b) {
  for (std::size_t k = 0; k < a.size(); ++k) b[k] = a[k];
}

void AddMatrices(const CComplexMatrix& a, const CComplexMatrix& b, CComplexMatrix& c) {
  for (std::size_t k = 0; k < a.size(); ++k) ComplexAdd(a[k], b[k], c[k]);
}

void SubtractMatrices(const CComplexMatrix& a, const CComplexMatrix& b, CComplexMatrix& c) {
  for (std::size_t k = 0; k < a.size(); ++k) ComplexSub(a[k], b[k], c[k]);
}

void MultiplyMatrices(const CComplexMatrix& a, const CComplexMatrix& b, CComplexMatrix& c) {
  const std::size_t n = MatrixOrder(a);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      CDataset sum, product;
      for (std::size_t k = 0; k < n; ++k) {
        ComplexMul(a[i * n + k], b[k * n + j], product);
        ComplexAdd(sum, product, sum);
      }
      c[i * n + j] = sum;
    }
  }
}

void AddScaledRow(CDataset* target, const CDataset* source, const CDataset& factor, std::size_t count) {
  AccumulateScaledRow<false>(target, source, factor, count);
}

void SwapRows(CComplexMatrix& a, std::size_t i, std::size_t j) {
  const std::size_t n = MatrixOrder(a);
  for (std::size_t k = 0; k < n; ++k) std::swap(a[i * n + k], a[j * n + k]);
}

bool InvertMatrix(const CComplexMatrix& a, CComplexMatrix& b) {
  const std::size_t n = MatrixOrder(a);
  std::vector<CDataset> work(2 * n * n);
  CComplexMatrix inverse(n * n);
  if (!GaussJordanInvert(a.data(), n, work.data(), inverse.data())) return false;
  CopyMatrix(inverse, b);
  return true;
}

bool GaussJordanInvert(const CDataset* a, std::size_t n, CDataset* work, CDataset* inverse) {
  // Row r of the work area is W's row r followed by V's row r, so the row
  // operations on W and V are one pass over 2n samples.
  const std::size_t width = 2 * n;
  const auto row = [&](std::size_t r) { return work + r * width; };
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t k = 0; k < n; ++k) row(r)[k] = a[r * n + k];
    for (std::size_t k = 0; k < n; ++k) row(r)[n + k] = CDataset{k == r ? 1.0 : 0.0, 0.0};
  }
  for (std::size_t i = 0; i < n; ++i) {
    double best = 0.0;
    std::size_t p = i;
    for (std::size_t j = i; j < n; ++j) {
      const double m = ComplexAbs(row(j)[i]);
      if (m > best) {
        best = m;
        p = j;
      }
    }
    if (best == 0) return false;
    if (p != i) {
      for (std::size_t k = 0; k < width; ++k) std::swap(row(i)[k], row(p)[k]);
    }
    const CDivisor pivot(row(i)[i]);
    // Columns 0 .. i of W are never read again once the factors of this
    // step are taken: no pivot search, factor or live element depends on
    // them. Their row operations are skipped, which leaves V (the inverse)
    // bit for bit as the full operations would.
    const std::size_t live = i + 1;
    pivot.DivideRow(row(i) + live, width - live);
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const CDataset factor = row(j)[i];
      AccumulateScaledRow<true>(row(j) + live, row(i) + live, factor, width - live);
    }
  }
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t k = 0; k < n; ++k) inverse[r * n + k] = row(r)[n + k];
  return true;
}
