// SPDX-License-Identifier: GPL-3.0-or-later
// One frequency point of the Convert window's conversions: S to and from
// Y, Z, H and G, renormalisation to another reference impedance, and S to
// and from mixed-mode parameters.
//
// Every matrix here is N x N with element (i, j) (the parameter at port i
// from port j, from 0) at i*N + j, whatever the trace order of the file
// (Conversion.cpp gathers it). One real reference R serves every port, as
// in a Touchstone 1.x file. With I the identity:
//
//   Z = R (I - S)^-1 (I + S)        S = (Z/R - I) (Z/R + I)^-1
//   Y = (1/R) (I + S)^-1 (I - S)    S = (I - R Y) (I + R Y)^-1
//
// (Pozar, "Microwave Engineering", 4th ed., section 4.3). H and G exist for
// 2-ports; with D = (1 - S11)(1 + S22) + S12 S21 (Frickey, "Conversions
// between S, Z, Y, h, ABCD and T parameters", IEEE MTT 42(2), 1994):
//
//   H11 = R ((1 + S11)(1 + S22) - S12 S21) / D    H12 = 2 S12 / D
//   H21 = -2 S21 / D    H22 = ((1 - S11)(1 - S22) - S12 S21) / (R D)
//
// and G is H of the same 2-port with its ports exchanged, exchanged back:
// G = P H(P S P) P with P = [0 1; 1 0]. A thru (S12 = S21 = 1) has
// H = [0 1; -1 0] but neither Z nor Y, a series resistor has Y but no Z:
// each kind is made from S by its own formula, so that one that exists is
// never lost because another does not.
//
// Renormalisation from R to R' (power waves, real references):
//   S' = (S - rho I)(I - rho S)^-1,  rho = (R' - R) / (R' + R).
//
// Mixed mode from the pairs (p_k, n_k), k = 1 .. P: Smm = M S M^T with the
// orthonormal M whose row k (D k) is (e_p - e_n)/sqrt 2 and row P + k (C k)
// is (e_p + e_n)/sqrt 2; back with S = M^T Smm M.
#pragma once

#include <cstddef>
#include <vector>

#include "netmath/Complex.h"
#include "touchstone/Network.h"

// Conversions between S and the other kinds for one port count and one
// reference, on buffers owned by the converter (nothing is allocated per
// point). Each returns false where the formula has no answer (a singular
// matrix, D = 0); `out` then holds unspecified values.
class CKindConverter {
 public:
  CKindConverter(std::size_t ports, double reference);

  // out <- the parameters of `kind` (kKindS .. kKindG) from S; H and G need 2 ports.
  bool FromS(int32_t kind, const CDataset* s, CDataset* out);
  // s <- S from the parameters `x` of `kind`.
  bool ToS(int32_t kind, const CDataset* x, CDataset* s);
  // out <- S renormalised from the converter's reference to `reference`.
  bool Renormalize(const CDataset* s, double reference, CDataset* out);

 private:
  // out <- a * b (all n x n).
  void Multiply(const CDataset* a, const CDataset* b, CDataset* out) const;
  // out <- (alpha I + beta X)^-1 (gamma I + delta X), or with `after` the
  // product the other way round; false when the first factor is singular.
  bool Solve(const CDataset* x, double alpha, double beta, double gamma, double delta, bool after,
             CDataset* out);
  bool HFromS(const CDataset* s, CDataset* h) const;
  bool SFromH(const CDataset* h, CDataset* s) const;

  std::size_t n_;
  double r_;
  std::vector<CDataset> a_, b_, e_, work_, swapped_;
};

// M for `pairs`, which cover the N = 2P ports, as two nonzero entries a row.
class CMixedModeMatrix {
 public:
  explicit CMixedModeMatrix(const std::vector<CPortPair>& pairs);
  // smm <- M s M^T.
  void ToMixedMode(const CDataset* s, CDataset* smm) const;
  // s <- M^T smm M.
  void ToSingleEnded(const CDataset* smm, CDataset* s) const;

  // One row of M (or of M^T): two entries of +-1/sqrt 2, at Index[0] and Index[1].
  struct CSparseRow {
    std::size_t Index[2];
    double Sign[2];
  };

 private:
  std::vector<CSparseRow> rows_, columns_;  // of M, and of M^T
};
