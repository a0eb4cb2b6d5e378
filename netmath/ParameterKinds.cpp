// SPDX-License-Identifier: GPL-3.0-or-later
#include "netmath/ParameterKinds.h"

#include <complex>

namespace {

using Complex = std::complex<double>;

Complex At(const CDataset* m, std::size_t k) { return {m[k].ValueA, m[k].ValueB}; }
void Put(CDataset* m, std::size_t k, Complex z) { m[k] = CDataset{z.real(), z.imag()}; }

// The 2-port with its ports exchanged: out <- P m P, P = [0 1; 1 0].
void SwapPorts(const CDataset* m, CDataset* out) {
  out[0] = m[3];
  out[1] = m[2];
  out[2] = m[1];
  out[3] = m[0];
}

using CSparseRow = CMixedModeMatrix::CSparseRow;

// out(a, b) <- 1/2 sum_t sum_u Sign_t Sign_u in(Index_t, Index_u) over the
// rows a and b: M in M^T for the rows of M. The 1/sqrt 2 of both sides of
// the product are applied together as 1/2, which is exact.
void Sandwich(const CDataset* in, const std::vector<CSparseRow>& rows, CDataset* out) {
  const std::size_t n = rows.size();
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b) {
      double re = 0.0, im = 0.0;
      for (int t = 0; t < 2; ++t) {
        for (int u = 0; u < 2; ++u) {
          const CDataset& x = in[rows[a].Index[t] * n + rows[b].Index[u]];
          const double sign = rows[a].Sign[t] * rows[b].Sign[u];
          re += sign * x.ValueA;
          im += sign * x.ValueB;
        }
      }
      out[a * n + b] = CDataset{0.5 * re, 0.5 * im};
    }
  }
}

// The rows of M: D k = (e_p - e_n)/sqrt 2, C k = (e_p + e_n)/sqrt 2.
std::vector<CSparseRow> MixedModeRows(const std::vector<CPortPair>& pairs) {
  const std::size_t count = pairs.size();
  std::vector<CSparseRow> rows(2 * count);
  for (std::size_t k = 0; k < count; ++k) {
    const auto p = static_cast<std::size_t>(pairs[k].Positive - 1);
    const auto n = static_cast<std::size_t>(pairs[k].Negative - 1);
    rows[k] = {{p, n}, {1.0, -1.0}};
    rows[count + k] = {{p, n}, {1.0, 1.0}};
  }
  return rows;
}

// The rows of M^T, the columns of M: port p_k is D k + C k, port n_k is C k - D k.
std::vector<CSparseRow> SingleEndedRows(const std::vector<CPortPair>& pairs) {
  const std::size_t count = pairs.size();
  std::vector<CSparseRow> rows(2 * count);
  for (std::size_t k = 0; k < count; ++k) {
    rows[static_cast<std::size_t>(pairs[k].Positive - 1)] = {{k, count + k}, {1.0, 1.0}};
    rows[static_cast<std::size_t>(pairs[k].Negative - 1)] = {{k, count + k}, {-1.0, 1.0}};
  }
  return rows;
}

}  // namespace

CKindConverter::CKindConverter(std::size_t ports, double reference)
    : n_(ports), r_(reference), a_(ports * ports), b_(ports * ports), e_(ports * ports),
      work_(2 * ports * ports), swapped_(ports * ports) {}

void CKindConverter::Multiply(const CDataset* a, const CDataset* b, CDataset* out) const {
  const std::size_t n = n_;
  for (std::size_t i = 0; i < n; ++i) {
    CDataset* row = out + i * n;
    for (std::size_t j = 0; j < n; ++j) row[j] = CDataset{};
    for (std::size_t k = 0; k < n; ++k) AddScaledRow(row, b + k * n, a[i * n + k], n);
  }
}

bool CKindConverter::Solve(const CDataset* x, double alpha, double beta, double gamma, double delta,
                           bool after, CDataset* out) {
  const std::size_t n = n_;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t k = i * n + j;
      const double diagonal = i == j ? 1.0 : 0.0;
      a_[k] = CDataset{alpha * diagonal + beta * x[k].ValueA, beta * x[k].ValueB};
      b_[k] = CDataset{gamma * diagonal + delta * x[k].ValueA, delta * x[k].ValueB};
    }
  }
  if (!GaussJordanInvert(a_.data(), n, work_.data(), e_.data())) return false;
  if (after) Multiply(b_.data(), e_.data(), out);
  else Multiply(e_.data(), b_.data(), out);
  return true;
}

bool CKindConverter::HFromS(const CDataset* s, CDataset* h) const {
  const Complex s11 = At(s, 0), s12 = At(s, 1), s21 = At(s, 2), s22 = At(s, 3);
  const Complex product = s12 * s21;
  const Complex d = (1.0 - s11) * (1.0 + s22) + product;
  if (d == 0.0) return false;
  Put(h, 0, r_ * ((1.0 + s11) * (1.0 + s22) - product) / d);
  Put(h, 1, 2.0 * s12 / d);
  Put(h, 2, -2.0 * s21 / d);
  Put(h, 3, ((1.0 - s11) * (1.0 - s22) - product) / (r_ * d));
  return true;
}

// The inverse of HFromS, with h11 and h22 normalised to R:
//   D = (h11/R + 1)(R h22 + 1) - h12 h21,
//   S11 = ((h11/R - 1)(R h22 + 1) - h12 h21) / D,   S12 = 2 h12 / D,
//   S21 = -2 h21 / D,   S22 = ((1 + h11/R)(1 - R h22) + h12 h21) / D.
bool CKindConverter::SFromH(const CDataset* h, CDataset* s) const {
  const Complex h11 = At(h, 0) / r_, h12 = At(h, 1), h21 = At(h, 2), h22 = At(h, 3) * r_;
  const Complex product = h12 * h21;
  const Complex d = (h11 + 1.0) * (h22 + 1.0) - product;
  if (d == 0.0) return false;
  Put(s, 0, ((h11 - 1.0) * (h22 + 1.0) - product) / d);
  Put(s, 1, 2.0 * h12 / d);
  Put(s, 2, -2.0 * h21 / d);
  Put(s, 3, ((1.0 + h11) * (1.0 - h22) + product) / d);
  return true;
}

bool CKindConverter::FromS(int32_t kind, const CDataset* s, CDataset* out) {
  switch (kind) {
    case kKindY: return Solve(s, 1.0, 1.0, 1.0 / r_, -1.0 / r_, false, out);
    case kKindZ: return Solve(s, 1.0, -1.0, r_, r_, false, out);
    case kKindH: return n_ == 2 && HFromS(s, out);
    case kKindG: {
      if (n_ != 2) return false;
      SwapPorts(s, swapped_.data());
      if (!HFromS(swapped_.data(), e_.data())) return false;
      SwapPorts(e_.data(), out);
      return true;
    }
    default:
      for (std::size_t k = 0; k < n_ * n_; ++k) out[k] = s[k];
      return true;
  }
}

bool CKindConverter::ToS(int32_t kind, const CDataset* x, CDataset* s) {
  switch (kind) {
    case kKindY: return Solve(x, 1.0, r_, 1.0, -r_, true, s);
    case kKindZ: return Solve(x, 1.0, 1.0 / r_, -1.0, 1.0 / r_, true, s);
    case kKindH: return n_ == 2 && SFromH(x, s);
    case kKindG: {
      if (n_ != 2) return false;
      SwapPorts(x, swapped_.data());
      if (!SFromH(swapped_.data(), e_.data())) return false;
      SwapPorts(e_.data(), s);
      return true;
    }
    default:
      for (std::size_t k = 0; k < n_ * n_; ++k) s[k] = x[k];
      return true;
  }
}

bool CKindConverter::Renormalize(const CDataset* s, double reference, CDataset* out) {
  const double rho = (reference - r_) / (reference + r_);
  return Solve(s, 1.0, -rho, -rho, 1.0, true, out);
}

CMixedModeMatrix::CMixedModeMatrix(const std::vector<CPortPair>& pairs)
    : rows_(MixedModeRows(pairs)), columns_(SingleEndedRows(pairs)) {}

void CMixedModeMatrix::ToMixedMode(const CDataset* s, CDataset* smm) const { Sandwich(s, rows_, smm); }

void CMixedModeMatrix::ToSingleEnded(const CDataset* smm, CDataset* s) const { Sandwich(smm, columns_, s); }
