// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/PlotRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A point in buffer pixels, held within ±1e9 so that any further arithmetic
// stays finite and the integers exact.
struct CDevicePoint {
  double X, Y;
};

CDevicePoint ToDevice(const CPixelTransform& t, CPointF p) {
  constexpr double kFar = 1e9;
  return {std::clamp(t.ScaleX * p.X + t.DX, -kFar, kFar), std::clamp(t.ScaleY * p.Y + t.DY, -kFar, kFar)};
}

class CRasteriser {
 public:
  CRasteriser(const CPixelBuffer& buffer, const CPixelClip& clip, uint32_t colour)
      : buffer_(buffer), colour_(colour), clip_(clip) {}

  bool Inside(CDevicePoint p) const {
    return p.X >= clip_.Left && p.X < clip_.Right && p.Y >= clip_.Top && p.Y < clip_.Bottom;
  }

  // The pixel of a point inside the clip (non-negative: truncation is floor).
  void Put(CDevicePoint p) { Put(static_cast<long>(p.X), static_cast<long>(p.Y)); }

  // From a to b, both inside the clip; a's pixel only when `first`.
  void Segment(CDevicePoint a, CDevicePoint b, bool first) {
    Line(static_cast<long>(a.X), static_cast<long>(a.Y), static_cast<long>(b.X), static_cast<long>(b.Y), first);
  }

  // From a to b, either outside the clip: the segment cut at the clip's
  // edges (Liang-Barsky), then drawn between the pixels of its new ends.
  void ClippedSegment(CDevicePoint a, CDevicePoint b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    double enter = 0.0, leave = 1.0;
    const double edges[4][2] = {{-dx, a.X - clip_.Left},
                                {dx, clip_.Right - a.X},
                                {-dy, a.Y - clip_.Top},
                                {dy, clip_.Bottom - a.Y}};
    for (const auto& [p, q] : edges) {
      if (p == 0.0) {
        if (q < 0.0) return;  // parallel to this edge and outside it
        continue;
      }
      const double r = q / p;
      if (p < 0.0) enter = std::max(enter, r);
      else leave = std::min(leave, r);
    }
    if (enter > leave) return;
    const auto pixel = [&](double t, long& column, long& row) {
      column = std::clamp(static_cast<long>(std::floor(a.X + t * dx)), static_cast<long>(clip_.Left),
                          static_cast<long>(clip_.Right) - 1);
      row = std::clamp(static_cast<long>(std::floor(a.Y + t * dy)), static_cast<long>(clip_.Top),
                       static_cast<long>(clip_.Bottom) - 1);
    };
    long c0, r0, c1, r1;
    pixel(enter, c0, r0);
    pixel(leave, c1, r1);
    Line(c0, r0, c1, r1, true);
  }

 private:
  void Put(long column, long row) { buffer_.Bits[row * buffer_.Stride + column] = colour_; }

  // Bresenham over all eight directions: one pixel per step of the longer
  // axis, (0,0) -> (5,2) gives (0,0) (1,0) (2,1) (3,1) (4,2) (5,2).
  void Line(long c0, long r0, long c1, long r1, bool first) {
    if (first) Put(c0, r0);
    const long dc = std::labs(c1 - c0), dr = -std::labs(r1 - r0);
    const long sc = c0 < c1 ? 1 : -1, sr = r0 < r1 ? 1 : -1;
    long error = dc + dr;
    while (c0 != c1 || r0 != r1) {
      const long twice = 2 * error;
      if (twice >= dr) {
        error += dr;
        c0 += sc;
      }
      if (twice <= dc) {
        error += dc;
        r0 += sr;
      }
      Put(c0, r0);
    }
  }

  const CPixelBuffer& buffer_;
  uint32_t colour_;
  CPixelClip clip_;
};

}  // namespace

void DrawPolylines(const CPixelBuffer& buffer, const CPixelClip& clip, const CPixelTransform& transform,
                   const CPolylines& lines, uint32_t colour) {
  CPixelClip inside = clip;
  inside.Left = std::max(inside.Left, 0);
  inside.Top = std::max(inside.Top, 0);
  inside.Right = std::min(inside.Right, buffer.Width);
  inside.Bottom = std::min(inside.Bottom, buffer.Height);
  if (inside.Left >= inside.Right || inside.Top >= inside.Bottom || buffer.Bits == nullptr) return;
  CRasteriser raster(buffer, inside, colour);
  std::size_t start = 0;
  for (std::size_t end : lines.RunEnds) {
    if (start >= end) continue;
    CDevicePoint previous = ToDevice(transform, lines.Points[start]);
    bool previousInside = raster.Inside(previous);
    if (previousInside) raster.Put(previous);
    for (std::size_t i = start + 1; i < end; ++i) {
      const CDevicePoint point = ToDevice(transform, lines.Points[i]);
      const bool pointInside = raster.Inside(point);
      if (previousInside && pointInside) [[likely]]
        raster.Segment(previous, point, false);
      else
        raster.ClippedSegment(previous, point);
      previous = point;
      previousInside = pointInside;
    }
    start = end;
  }
}
