// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PlotRaster.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"

namespace {

// kPaper fills the drawable pixels, kInk is the one colour drawing may leave, and kBeyond marks
// the spare stride pixels, so a write past the end of a row shows up in Inked.
constexpr uint32_t kPaper = 0xffffffffu, kInk = 0xff1f77b4u, kBeyond = 0xff000000u;

// A small picture with two spare pixels at the end of every row (the stride
// is wider than the picture): nothing may be drawn there.
struct CPicture {
  // A stride of 12 against a width of 10 leaves columns 10 and 11 of each row outside the picture;
  // pixel (c, r) sits at index r * 12 + c, so (3, 2) is index 27.
  static constexpr int kWidth = 10, kHeight = 8, kStride = 12;
  std::vector<uint32_t> Pixels = std::vector<uint32_t>(kStride * kHeight, kPaper);
  CPicture() {
    for (int r = 0; r < kHeight; ++r)
      for (int c = kWidth; c < kStride; ++c) Pixels[static_cast<std::size_t>(r * kStride + c)] = kBeyond;
  }
  // The buffer points into Pixels, so the picture must outlive every draw made through it.
  CPixelBuffer Buffer() { return {Pixels.data(), kWidth, kHeight, kStride}; }

  // The drawn pixels as (column, row), and a check that the spare ones stayed.
  std::set<std::pair<int, int>> Inked() const {
    std::set<std::pair<int, int>> inked;
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kStride; ++c) {
        const uint32_t p = Pixels[static_cast<std::size_t>(r * kStride + c)];
        // A spare column must still hold kBeyond, and inside the picture any colour other than ink
        // or paper fails, so a blended or half-written pixel is reported with its place.
        if (c >= kWidth) EXPECT_EQ(kBeyond, p) << c << "," << r;
        else if (p == kInk) inked.insert({c, r});
        else EXPECT_EQ(kPaper, p) << c << "," << r;
      }
    return inked;
  }
};

// A single run: RunEnds holds one end equal to the point count, so every point is joined to the
// next in order.
CPolylines OneRun(std::initializer_list<CPointF> points) {
  CPolylines lines;
  lines.Points.assign(points.begin(), points.end());
  lines.RunEnds = {lines.Points.size()};
  return lines;
}

using CPixels = std::set<std::pair<int, int>>;

// Pixels come from truncating coordinates; the clip is left, top, right, bottom with right and
// bottom excluded, so {3, 0, 6, 8} keeps columns 3 to 5. In the ratio-2 case (1.2, 1.7) to (2.2,
// 1.7) becomes (2.4, 3.4) to (4.4, 3.4), columns 2 to 4 of row 3.
TEST(PlotRasterTest, SegmentsRunBetweenThePixelsOfTheirEndsAndStopAtTheClip) {
  const CPixelClip whole{0, 0, CPicture::kWidth, CPicture::kHeight};
  const struct {
    const char* Name;
    CPolylines Lines;
    CPixelClip Clip;
    CPixelTransform Transform;
    CPixels Expected;
  } cases[] = {
      {"a point is its pixel", OneRun({{3.7, 2.2}}), whole, {}, {{3, 2}}},
      {"shallow, both ends drawn", OneRun({{0.5, 0.5}, {5.9, 2.1}}), whole, {},
       {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {"steep and backwards", OneRun({{2.5, 5.5}, {1.5, 2.5}}), whole, {}, {{2, 5}, {2, 4}, {1, 3}, {1, 2}}},
      {"connected runs", OneRun({{1, 1}, {3, 1}, {3, 3}}), whole, {}, {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}},
      {"across the picture, cut at its edges", OneRun({{-100, 6.5}, {100, 6.5}}), whole, {},
       {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}, {8, 6}, {9, 6}}},
      {"cut at a clip inside", OneRun({{-100, 1.5}, {100, 1.5}}), {3, 0, 6, 8}, {}, {{3, 1}, {4, 1}, {5, 1}}},
      {"from far away into the picture", OneRun({{-1e300, 4.5}, {2.5, 4.5}}), whole, {}, {{0, 4}, {1, 4}, {2, 4}}},
      {"wholly outside", OneRun({{-5, -5}, {-1, 20}, {20, 20}}), whole, {}, {}},
      {"a point outside the clip", OneRun({{8.5, 1.5}}), {0, 0, 5, 8}, {}, {}},
      {"a device pixel ratio of 2", OneRun({{1.2, 1.7}, {2.2, 1.7}}), whole, {2, 2, 0, 0}, {{2, 3}, {3, 3}, {4, 3}}},
  };
  // Each case draws on a fresh picture so no ink carries over from the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    CPicture picture;
    DrawPolylines(picture.Buffer(), c.Clip, c.Transform, c.Lines, kInk);
    EXPECT_EQ(c.Expected, picture.Inked());
  }
}

TEST(PlotRasterTest, RunsAreNotJoinedAndAClipBeyondThePictureIsCut) {
  CPicture picture;
  CPolylines lines;
  lines.Points = {{0.5, 0.5}, {2.5, 0.5}, {0.5, 3.5}, {2.5, 3.5}};
  // Run ends at 2 and 4 split the points into a top line (points 0 and 1) and a bottom line
  // (points 2 and 3); no segment may join (2.5, 0.5) to (0.5, 3.5).
  lines.RunEnds = {2, 4};
  // The clip reaches far past the 10 x 8 picture, so drawing must still stop at the buffer's own
  // edges.
  DrawPolylines(picture.Buffer(), {-50, -50, 50, 50}, {}, lines, kInk);
  EXPECT_EQ((CPixels{{0, 0}, {1, 0}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}), picture.Inked());
}

// A long noisy curve through and beyond a picture: every pixel drawn lies
// within a pixel of the true curve, and the curve's own pixels are drawn.
TEST(PlotRasterTest, ADenseCurveStaysOnItsPixels) {
  CPolylines lines;
  std::vector<CPointF> points;
  for (int i = 0; i < 20000; ++i) {
    // 20000 steps of 0.0007 rad sweep 14 rad, a little over two turns, so the circle is drawn over
    // itself; radius 4.5 around (5, 4) reaches y = -0.5 and 8.5, beyond rows 0 to 7.
    const double angle = i * 0.0007;
    points.push_back({5 + 4.5 * std::cos(angle), 4 + 4.5 * std::sin(angle)});  // its top and bottom cut off
  }
  lines.Points = points;
  lines.RunEnds = {points.size()};
  CPicture picture;
  DrawPolylines(picture.Buffer(), {0, 0, CPicture::kWidth, CPicture::kHeight}, {}, lines, kInk);
  const CPixels inked = picture.Inked();
  EXPECT_GT(inked.size(), 20u);
  for (const CPointF& p : points) {
    // Every sample inside the picture must have its own pixel inked, so no gap opens between
    // neighbouring samples.
    if (p.X >= 0 && p.X < CPicture::kWidth && p.Y >= 0 && p.Y < CPicture::kHeight) {
      EXPECT_EQ(1u, inked.count({static_cast<int>(p.X), static_cast<int>(p.Y)})) << p.X << "," << p.Y;
    }
  }
  for (const auto& [column, row] : inked) {
    // Pixel centres lie at column + 0.5 and row + 0.5; each must be within one pixel of the radius
    // 4.5 from the circle's centre.
    const double distance = std::hypot(column + 0.5 - 5, row + 0.5 - 4);
    EXPECT_NEAR(4.5, distance, 1.0) << column << "," << row;
  }
}

}  // namespace
