// SPDX-License-Identifier: GPL-3.0-or-later
#include "timedomain/Windows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// 1 / k^2 for the series, so that a window of 100,000 Kaiser points needs
// multiplications only.
constexpr int kSeriesTerms = 1000;
const std::array<double, kSeriesTerms>& InverseSquares() {
  static const std::array<double, kSeriesTerms> table = [] {
    std::array<double, kSeriesTerms> t{};
    for (int k = 1; k < kSeriesTerms; ++k) t[k] = 1.0 / (static_cast<double>(k) * static_cast<double>(k));
    return t;
  }();
  return table;
}

}  // namespace

double BesselI0(double x) {
  const std::array<double, kSeriesTerms>& inverseSquares = InverseSquares();
  const double quarterSquare = 0.25 * x * x;
  double term = 1.0, sum = 1.0;
  for (int k = 1; k < kSeriesTerms; ++k) {
    term *= quarterSquare * inverseSquares[static_cast<std::size_t>(k)];
    const double next = sum + term;
    if (next == sum) break;
    sum = next;
  }
  return sum;
}

namespace {

// The window at position x = 2n / (N - 1) - 1 in [-1, 1] (0 in the middle);
// written through x so that both the full window and its right half use the
// same formulas: cos(2 pi n / (N - 1)) = -cos(pi x).
double WindowAt(TimeDomainWindow window, double x, double kaiserBeta, double kaiserI0) {
  switch (window) {
    case TimeDomainWindow::kNone: return 1.0;
    case TimeDomainWindow::kHann: return 0.5 + 0.5 * std::cos(std::numbers::pi * x);
    case TimeDomainWindow::kHamming: return 0.54 + 0.46 * std::cos(std::numbers::pi * x);
    case TimeDomainWindow::kKaiser:
      return BesselI0(kaiserBeta * std::sqrt(std::max(0.0, 1.0 - x * x))) / kaiserI0;
  }
  return 1.0;
}

// I0(beta), the divisor that makes the Kaiser window 1 in its middle.
double KaiserI0(TimeDomainWindow window, double kaiserBeta) {
  return window == TimeDomainWindow::kKaiser ? BesselI0(kaiserBeta) : 1.0;
}

}  // namespace

std::vector<double> SymmetricWindow(TimeDomainWindow window, std::size_t points, double kaiserBeta) {
  std::vector<double> w(points, 1.0);
  if (points < 2) return w;
  const double kaiserI0 = KaiserI0(window, kaiserBeta);
  const double last = static_cast<double>(points - 1);
  for (std::size_t n = 0; n < points; ++n)
    // (2n - (N - 1)) / (N - 1): an exact integer over N - 1, so that points
    // n and N - 1 - n get the same value to the last bit.
    w[n] = WindowAt(window, (2.0 * static_cast<double>(n) - last) / last, kaiserBeta, kaiserI0);
  return w;
}

namespace {

// The Kaiser half window, w_k = I0(beta sqrt(1 - (k/M)^2)) / I0(beta), for
// many points at once: the series of every point in a block advances term by
// term together (a loop the compiler vectorises), and the square root is
// never taken, as each term needs only (beta/2)^2 (1 - (k/M)^2). Every point
// gets as many terms as I0(beta), the largest argument, needs.
std::vector<double> KaiserLowPassWindow(std::size_t m, double beta) {
  const std::array<double, kSeriesTerms>& inverseSquares = InverseSquares();
  const double quarterBetaSquare = 0.25 * beta * beta;
  int terms = 1;
  for (double term = 1.0, sum = 1.0; terms < kSeriesTerms; ++terms) {
    term *= quarterBetaSquare * inverseSquares[static_cast<std::size_t>(terms)];
    if (sum + term == sum) break;
    sum += term;
  }
  const double i0Beta = BesselI0(beta);
  std::vector<double> w(m + 1);
  constexpr std::size_t kBlock = 256;
  double q[kBlock], term[kBlock], sum[kBlock];
  for (std::size_t first = 0; first <= m; first += kBlock) {
    const std::size_t count = std::min(kBlock, m + 1 - first);
    for (std::size_t j = 0; j < count; ++j) {
      const double x = static_cast<double>(first + j) / static_cast<double>(m);
      q[j] = quarterBetaSquare * std::max(0.0, 1.0 - x * x);
      term[j] = 1.0;
      sum[j] = 1.0;
    }
    for (int k = 1; k < terms; ++k) {
      const double inverse = inverseSquares[static_cast<std::size_t>(k)];
      for (std::size_t j = 0; j < count; ++j) {
        term[j] *= q[j] * inverse;
        sum[j] += term[j];
      }
    }
    for (std::size_t j = 0; j < count; ++j) w[first + j] = sum[j] / i0Beta;
  }
  w[0] = 1.0;  // I0(beta) / I0(beta), whatever the rounding of the two sums
  return w;
}

}  // namespace

std::vector<double> LowPassWindow(TimeDomainWindow window, std::size_t m, double kaiserBeta) {
  if (m == 0) return std::vector<double>(1, 1.0);
  if (window == TimeDomainWindow::kKaiser) return KaiserLowPassWindow(m, kaiserBeta);
  std::vector<double> w(m + 1, 1.0);
  // Point M + k of 2M + 1 points sits at x = 2(M + k) / 2M - 1 = k / M.
  for (std::size_t k = 0; k <= m; ++k)
    w[k] = WindowAt(window, static_cast<double>(k) / static_cast<double>(m), kaiserBeta, 1.0);
  return w;
}
