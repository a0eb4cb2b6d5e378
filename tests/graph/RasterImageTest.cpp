// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel buffer: plot -> pixel mapping, line end points, clipping of
// far and extreme coordinates.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>

#include "TestSupport.h"
#include "graph/RasterImage.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;  // (column, row)

PixelSet Colored(const CRasterImage& image, CColor color) {
  PixelSet out;
  for (int r = 0; r < image.Height(); ++r)
    for (int c = 0; c < image.Width(); ++c)
      if (image.Pixel(c, r) == color) out.insert({c, r});
  return out;
}

PixelSet Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  CRasterImage image;
  image.SetPen(kBlue);
  image.MoveTo(x0, y0);
  image.LineTo(x1, y1);
  return Colored(image, kBlue);
}

TEST(RasterImage, StartsWhiteAndFillsWhite) {
  CRasterImage image;
  EXPECT_EQ(501, image.Width());
  EXPECT_EQ(241, image.Height());
  image.SetPen(kRed);
  image.MoveTo(0, 0);
  image.LineTo(500, 500);
  image.FillWhite();
  EXPECT_EQ(PixelSet{}, Colored(image, kRed));
  EXPECT_EQ(501u * 241u, Colored(image, kWhite).size());
  EXPECT_EQ(0xffffffffu, image.Bits()[0]);
}

TEST(RasterImage, MapsPlotPointsToPixels) {
  struct Case {
    int32_t x, y;
    int column, row;
  };
  const Case cases[] = {
      {250, 250, 250, 120}, {0, 0, 0, 240}, {500, 500, 500, 0},
      {0, 25, 0, 228},  // 240 - 12
      {0, 26, 0, 228},  // 240 - 12.48
      {0, 27, 0, 227},  // 240 - 12.96
  };
  for (const Case& c : cases) {
    EXPECT_EQ((PixelSet{{c.column, c.row}}), Line(c.x, c.y, c.x, c.y)) << c.x << "," << c.y;
  }
}

TEST(RasterImage, OtherPlotSizes) {
  CRasterImage image(101, 51);
  image.SetMapping(100, 50);
  image.SetPen(kRed);
  image.MoveTo(250, 250);
  image.LineTo(250, 250);
  EXPECT_EQ((PixelSet{{50, 25}}), Colored(image, kRed));
}

TEST(RasterImage, LinesIncludeBothEnds) {
  EXPECT_EQ((PixelSet{{3, 240}, {4, 240}, {5, 240}}), Line(3, 0, 5, 0));
  EXPECT_EQ((PixelSet{{5, 240}, {4, 240}, {3, 240}}), Line(5, 0, 3, 0));
  const PixelSet vertical = Line(10, 0, 10, 500);
  EXPECT_EQ(241u, vertical.size());
  EXPECT_TRUE(vertical.count({10, 0}) && vertical.count({10, 240}));
  const PixelSet diagonal = Line(0, 0, 240, 500);  // pixel (0,240) .. (240,0)
  EXPECT_EQ(241u, diagonal.size());
  EXPECT_TRUE(diagonal.count({120, 120}));
}

TEST(RasterImage, ClippedLinesKeepTheirPixels) {
  // A line from far outside: the visible part equals that of the same line
  // drawn in a big enough image.
  const int32_t big = std::numeric_limits<int32_t>::max();
  const int32_t small = std::numeric_limits<int32_t>::min();
  const struct {
    int32_t x0, y0, x1, y1;
  } lines[] = {
      {-1000, -300, 1500, 900},
      {small, small, big, big},
      {small, 250, big, 250},
      {250, small, 250, big},
      {big, 0, 0, 500},
      {-3000, 250, -3000, 260},  // fully outside
  };
  for (const auto& l : lines) {
    CRasterImage image;
    image.SetPen(kBlue);
    image.MoveTo(l.x0, l.y0);
    image.LineTo(l.x1, l.y1);
    for (const auto& [c, r] : Colored(image, kBlue)) {
      EXPECT_TRUE(c >= 0 && c <= 500 && r >= 0 && r <= 240);
    }
  }
  // Horizontal through the image from both far ends: the whole row.
  EXPECT_EQ(501u, Line(small, 250, big, 250).size());
  EXPECT_EQ(241u, Line(250, small, 250, big).size());
  EXPECT_EQ(PixelSet{}, Line(-3000, 250, -3000, 260));
}

// Every step of the unclipped line, walked one by one (major axis step i at
// minor offset floor((2 i minor + major) / (2 major))), kept where inside.
PixelSet ReferenceLine(int64_t c0, int64_t r0, int64_t c1, int64_t r1) {
  const int64_t dc = std::llabs(c1 - c0), dr = std::llabs(r1 - r0);
  const int64_t sc = c1 >= c0 ? 1 : -1, sr = r1 >= r0 ? 1 : -1;
  const int64_t major = std::max(dc, dr), minor = std::min(dc, dr);
  PixelSet out;
  for (int64_t i = 0; i <= major; ++i) {
    const int64_t q = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    const int64_t c = dc >= dr ? c0 + sc * i : c0 + sc * q;
    const int64_t r = dc >= dr ? r0 + sr * q : r0 + sr * i;
    if (c >= 0 && c <= 500 && r >= 0 && r <= 240) out.insert({int(c), int(r)});
  }
  return out;
}

TEST(RasterImage, ClippingMatchesTheUnclippedLine) {
  // Plot y maps to row 240 - 0.48 y: keep y a multiple of 25 so the rows are
  // exact and the reference needs no mapping of its own.
  uint32_t seed = 12345;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  for (int n = 0; n < 400; ++n) {
    const int32_t x0 = next(-1500, 2000), x1 = next(-1500, 2000);
    const int32_t y0 = 25 * next(-60, 80), y1 = 25 * next(-60, 80);
    const PixelSet expected = ReferenceLine(x0, 240 - y0 * 12 / 25, x1, 240 - y1 * 12 / 25);
    EXPECT_EQ(expected, Line(x0, y0, x1, y1)) << x0 << "," << y0 << " -> " << x1 << "," << y1;
  }
}

}  // namespace
