// SPDX-License-Identifier: GPL-3.0-or-later
#include "timedomain/Windows.h"

#include <cmath>
#include <vector>

#include "TestSupport.h"

namespace {

// numpy.hanning(12), numpy.hamming(12) and numpy.kaiser(12, 14), first half:
// numpy's documentation prints them to 8 or 9 digits
// (0.07937323, 0.15302337, 7.72686684e-06, ...); here to 16, summed in
// 40-digit decimal arithmetic.
struct CWindowCase {
  // Only the first six values of each 12-point window are listed; the test checks that the rest
  // mirror them.
  TimeDomainWindow Window;
  double Beta;
  // FirstHalf holds w[0] to w[5]; Beta is read only by the Kaiser window.
  std::vector<double> FirstHalf;
};

// Hann and Hamming ignore beta; the Kaiser row uses beta 14, and its values fall from 1 at the
// middle to about 7.7e-6 at the ends.
const CWindowCase kNumpyWindows[] = {
    {TimeDomainWindow::kHann, 0.0, {0.0, 0.0793732335844094, 0.2922924934990568, 0.5711574191366425, 0.8274303669726425,
      0.9797464868072487}},
    {TimeDomainWindow::kHamming, 0.0, {0.08, 0.15302337489765666, 0.3489090940191323, 0.6054648256057111, 0.8412359376148311,
      0.9813667678626689}},
    {TimeDomainWindow::kKaiser, 14.0,
     {7.726866835270368e-06, 0.0034600919378894412, 0.04652001885143684, 0.22973712022098938,
      0.5998853159552918, 0.9456748983666177}},
};

TEST(Windows, EqualNumpysWindowsOfTwelvePoints) {
  for (const CWindowCase& c : kNumpyWindows) {
    const std::vector<double> w = SymmetricWindow(c.Window, 12, c.Beta);
    ASSERT_EQ(w.size(), 12u);
    for (std::size_t n = 0; n < 6; ++n) {
      EXPECT_NEAR(w[n], c.FirstHalf[n], 1e-15) << static_cast<int>(c.Window) << " " << n;
      // The mirror is checked for exact equality, so each pair must be computed to the same bits.
      EXPECT_EQ(w[n], w[11 - n]) << "symmetric";
    }
  }
}

TEST(Windows, OddLengthsPeakAtOneInTheMiddle) {
  // For Hann with 5 points, 0.5 - 0.5 cos(2 pi n / 4) is 0, 0.5, 1, 0.5, 0, and those halves and
  // ones come out exact.
  EXPECT_EQ(SymmetricWindow(TimeDomainWindow::kHann, 5, 0), (std::vector<double>{0.0, 0.5, 1.0, 0.5, 0.0}));
  const std::vector<double> hamming = SymmetricWindow(TimeDomainWindow::kHamming, 5, 0);
  const double expected[] = {0.08, 0.54, 1.0, 0.54, 0.08};
  for (int n = 0; n < 5; ++n) EXPECT_CLOSE(expected[n], hamming[static_cast<std::size_t>(n)]);
  EXPECT_EQ(SymmetricWindow(TimeDomainWindow::kNone, 4, 0), (std::vector<double>{1, 1, 1, 1}));
  // A window of one point is {1}, even though the general formula would divide by N - 1 = 0.
  EXPECT_EQ(SymmetricWindow(TimeDomainWindow::kKaiser, 1, 6), (std::vector<double>{1}));
}

TEST(Windows, BesselI0MatchesTabulatedValues) {
  const struct {
    double X, I0;
  } kValues[] = {{0.0, 1.0}, {1.0, 1.2660658777520083}, {6.0, 67.23440697647798}, {-2.0, 2.2795853023360673},
                 {20.0, 43558282.55955353}};
  // The tolerance scales with I0, since I0(20) is over 4e7; -2 shows that I0 is even.
  for (const auto& v : kValues) EXPECT_NEAR(BesselI0(v.X), v.I0, 1e-14 * v.I0) << v.X;
}

// The low-pass half is the right half of the window of 2M + 1 points, and
// exactly 1 at 0 Hz for every kind of window.
TEST(Windows, LowPassHalfIsTheRightHalfOfTheOddWindow) {
  for (TimeDomainWindow window :
       {TimeDomainWindow::kNone, TimeDomainWindow::kHann, TimeDomainWindow::kHamming, TimeDomainWindow::kKaiser}) {
    for (std::size_t m : {1u, 2u, 7u, 100u}) {
      // The odd window of 2m + 1 points has its peak at index m, so half[k] must equal full[m +
      // k].
      const std::vector<double> full = SymmetricWindow(window, 2 * m + 1, 6.0);
      const std::vector<double> half = LowPassWindow(window, m, 6.0);
      ASSERT_EQ(half.size(), m + 1);
      // The 0 Hz weight is checked to be exactly 1, not only close to it, for every window and
      // every m.
      EXPECT_EQ(half[0], 1.0);
      for (std::size_t k = 0; k <= m; ++k) EXPECT_NEAR(half[k], full[m + k], 1e-15) << m << " " << k;
    }
  }
}

}  // namespace
