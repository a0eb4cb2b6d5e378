// SPDX-License-Identifier: GPL-3.0-or-later
// Complex samples and complex matrices for the network conversions.
//
// A complex sample is a CDataset in RI form: ValueA is the real part, ValueB
// the imaginary part. A complex matrix is a list of N*N samples with element
// (i, j) (row i, column j, from 0) at position i*N + j; its N is always the
// integer square root of its own length. All arithmetic is plain double
// precision in the order written here, so every result is reproducible bit
// for bit.
#pragma once

#include <cstddef>
#include <vector>

#include "touchstone/Network.h"

using CComplexMatrix = std::vector<CDataset>;

// out <- a + b, out <- a - b (out may be a or b).
inline void ComplexAdd(const CDataset& a, const CDataset& b, CDataset& out) {
  out.ValueA = a.ValueA + b.ValueA;
  out.ValueB = a.ValueB + b.ValueB;
}
inline void ComplexSub(const CDataset& a, const CDataset& b, CDataset& out) {
  out.ValueA = a.ValueA - b.ValueA;
  out.ValueB = a.ValueB - b.ValueB;
}

// out <- a * b: (a.re b.re - a.im b.im) + j (a.re b.im + a.im b.re).
inline void ComplexMul(const CDataset& a, const CDataset& b, CDataset& out) {
  const double re = a.ValueA * b.ValueA - a.ValueB * b.ValueB;
  const double im = a.ValueA * b.ValueB + a.ValueB * b.ValueA;
  out.ValueA = re;
  out.ValueB = im;
}

// out <- x / d. Returns false, out unchanged, only when d is exactly 0 + 0j.
//
// The textbook quotient (x * conj d) / |d|^2 is used whenever |d|^2 is a
// normal double. When it is not (|d| below about 1e-154 or above about
// 1e154), squaring would underflow to 0 or overflow to infinity, so the
// quotient is scaled first (Smith, "Algorithm 116: Complex division",
// CACM 5(8), 1962): (1 + 1j) / (1e-170 + 1e-170j) = 1e170, not a refusal.
bool ComplexDiv(const CDataset& x, const CDataset& d, CDataset& out);

// |z| without overflow: 3 + 4j -> 5, 1e200 + 1e200j -> 1.414e200.
double ComplexAbs(const CDataset& z);

// The integer square root of the matrix's length: its N.
std::size_t MatrixOrder(const CComplexMatrix& a);

// (i, i) <- 1 (or x), every other element <- 0.
void SetIdentity(CComplexMatrix& a);
void SetScalarDiagonal(CComplexMatrix& a, double x);
// b(k) <- a(k) for every position k of a.
void CopyMatrix(const CComplexMatrix& a, CComplexMatrix& b);
// c(k) <- a(k) + b(k), c(k) <- a(k) - b(k) for every position k of a (c may be a or b).
void AddMatrices(const CComplexMatrix& a, const CComplexMatrix& b, CComplexMatrix& c);
void SubtractMatrices(const CComplexMatrix& a, const CComplexMatrix& b, CComplexMatrix& c);
// c <- a * b, each element summed from 0 + 0j in k order; c must differ from a and b.
void MultiplyMatrices(const CComplexMatrix& a, const CComplexMatrix& b, CComplexMatrix& c);
// target(k) <- target(k) + factor * source(k) for k < count: ComplexMul
// then ComplexAdd, element by element, the same roundings.
void AddScaledRow(CDataset* target, const CDataset* source, const CDataset& factor, std::size_t count);
// Exchanges rows i and j.
void SwapRows(CComplexMatrix& a, std::size_t i, std::size_t j);

// b <- a^-1. Returns false, b unchanged, when a is singular (some column
// has no non-zero pivot candidate; a candidate that is not a number never
// counts as one). See GaussJordanInvert for the method.
bool InvertMatrix(const CComplexMatrix& a, CComplexMatrix& b);

// The inversion itself, on caller-owned memory so a loop over thousands of
// frequencies allocates nothing: `a` is n x n, `work` holds 2*n*n samples
// (the augmented rows [W | V]), `inverse` receives n x n (untouched on false).
//
// Gauss-Jordan elimination with partial pivoting by magnitude (Press et al.,
// "Numerical Recipes", 2nd ed., section 2.1), done in this order:
//   for each column i: the pivot is the first row j >= i with the strictly
//   largest ComplexAbs(W(j, i)) (so the upper row wins a tie); none above 0
//   means singular; rows i and p are swapped in W and V; row i of W and V is
//   divided by the pivot; then every other row j, in increasing order, gets
//   row j - W(j, i) * row i.
bool GaussJordanInvert(const CDataset* a, std::size_t n, CDataset* work, CDataset* inverse);
