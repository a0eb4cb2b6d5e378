// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/RasterImage.h"

#include <algorithm>
#include <cstdlib>

namespace {

uint32_t Pack(CColor c) {
  return 0xff000000u | (uint32_t{c.R} << 16) | (uint32_t{c.G} << 8) | uint32_t{c.B};
}

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Plot sizes are kept in this range so that every int32 plot coordinate maps
// to a pixel with 64-bit arithmetic: |2 * x * size| < 2^31 * 2^21.
constexpr int32_t kMaxPlotSize = 1 << 20;

void DrawPixelLine(uint32_t* pixels, int64_t width, int64_t height, uint32_t pen, int64_t c0,
                   int64_t r0, int64_t c1, int64_t r1);

}  // namespace

CRasterImage::CRasterImage(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
              Pack(kWhite)) {}

void CRasterImage::SetMapping(int32_t plotWidth, int32_t plotHeight) {
  plotWidth_ = std::clamp(plotWidth, int32_t{0}, kMaxPlotSize);
  plotHeight_ = std::clamp(plotHeight, int32_t{0}, kMaxPlotSize);
}

void CRasterImage::FillWhite() { std::fill(pixels_.begin(), pixels_.end(), Pack(kWhite)); }

void CRasterImage::SetPen(CColor color) { pen_ = Pack(color); }

void CRasterImage::MoveTo(int32_t x, int32_t y) {
  penX_ = x;
  penY_ = y;
}

CColor CRasterImage::Pixel(int column, int row) const {
  const uint32_t p = pixels_[static_cast<std::size_t>(row) * width_ + column];
  return CColor{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                static_cast<uint8_t>(p)};
}

// Plot (x, y) -> pixel (round(x * W / 500), round(H - y * H / 500)), halves
// rounded up, in exact integer arithmetic. With W = 500, H = 240: (250, 250)
// -> (250, 120), (0, 0) -> (0, 240), (0, 500) -> (0, 0).
void CRasterImage::LineTo(int32_t x, int32_t y) {
  const int64_t c0 = FloorDiv(2 * int64_t{penX_} * plotWidth_ + 500, 1000);
  const int64_t r0 = FloorDiv(2 * (500 - int64_t{penY_}) * plotHeight_ + 500, 1000);
  const int64_t c1 = FloorDiv(2 * int64_t{x} * plotWidth_ + 500, 1000);
  const int64_t r1 = FloorDiv(2 * (500 - int64_t{y}) * plotHeight_ + 500, 1000);
  DrawPixelLine(pixels_.data(), width_, height_, pen_, c0, r0, c1, r1);
  penX_ = x;
  penY_ = y;
}

// Bresenham from (c0, r0) to (c1, r1), both end pixels included, only the
// pixels inside the image written. Along the major axis, step i (0 .. D) sits
// at minor offset floor((2 i d + D) / (2 D)), D and d the major and minor
// distances; the walk starts at the first step inside the image, so its
// pixels are those of the unclipped line whatever the end points.
namespace {

void DrawPixelLine(uint32_t* pixels, int64_t width, int64_t height, uint32_t pen, int64_t c0,
                   int64_t r0, int64_t c1, int64_t r1) {
  const int64_t dc = std::llabs(c1 - c0), dr = std::llabs(r1 - r0);
  const int64_t sc = c1 >= c0 ? 1 : -1, sr = r1 >= r0 ? 1 : -1;
  const bool columnMajor = dc >= dr;
  const int64_t major = columnMajor ? dc : dr, minor = columnMajor ? dr : dc;
  const int64_t m0 = columnMajor ? c0 : r0, n0 = columnMajor ? r0 : c0;
  const int64_t sm = columnMajor ? sc : sr, sn = columnMajor ? sr : sc;
  const int64_t majorSize = columnMajor ? width : height;
  const int64_t minorSize = columnMajor ? height : width;

  // Steps i whose major coordinate m0 + sm * i lies in 0 .. majorSize - 1.
  int64_t first, last;
  if (sm > 0) {
    first = std::max<int64_t>(0, -m0);
    last = std::min<int64_t>(major, majorSize - 1 - m0);
  } else {
    first = std::max<int64_t>(0, m0 - (majorSize - 1));
    last = std::min<int64_t>(major, m0);
  }
  if (first > last) return;

  // Minor offset q and remainder rem of (2 i minor + major) / (2 major) at i = first;
  // the product may exceed 64 bits for far end points.
  const int64_t twoMajor = 2 * std::max<int64_t>(major, 1);
  int64_t q = 0, rem = major;  // at i = 0
  if (first > 0) {
    const __int128 numerator = static_cast<__int128>(2) * first * minor + major;
    q = static_cast<int64_t>(numerator / twoMajor);
    rem = static_cast<int64_t>(numerator % twoMajor);
  }
  const int64_t step = 2 * minor;

  for (int64_t i = first; i <= last; ++i) {
    const int64_t m = m0 + sm * i;
    const int64_t n = n0 + sn * q;
    if (n >= 0 && n < minorSize) {
      const int64_t col = columnMajor ? m : n, row = columnMajor ? n : m;
      pixels[row * width + col] = pen;
    }
    rem += step;
    if (rem >= twoMajor) {  // minor <= major: at most one carry per step
      rem -= twoMajor;
      ++q;
    }
  }
}

}  // namespace
