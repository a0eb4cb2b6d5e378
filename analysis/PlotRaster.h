// SPDX-License-Identifier: GPL-3.0-or-later
// Polylines drawn straight into a 32-bit pixel buffer, one pixel wide and
// without smoothing: the way the main graphs draw, and many times faster
// than a general painter for the tens of thousands of short segments a
// long, noisy trace leaves after the reduction per pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/PlotGeometry.h"

// Pixels 0xAARRGGBB, row r starting at Bits + r * Stride: the memory of a
// QImage in Format_RGB32 or Format_ARGB32(_Premultiplied).
struct CPixelBuffer {
  uint32_t* Bits = nullptr;
  int Width = 0, Height = 0;
  std::ptrdiff_t Stride = 0;  // pixels from one row to the next
};

// The pixels that may be written: columns Left .. Right - 1, rows
// Top .. Bottom - 1 (inside the buffer).
struct CPixelClip {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Line points to buffer pixels: (ScaleX x + DX, ScaleY y + DY), for a
// picture drawn at a device pixel ratio (2: every coordinate doubled).
struct CPixelTransform {
  double ScaleX = 1.0, ScaleY = 1.0, DX = 0.0, DY = 0.0;
};

// Draws every run of `lines` as connected segments in `colour`: a point
// lands on the pixel that contains it, (10.7, 3.2) on column 10, row 3; each
// segment is the Bresenham line between its two end pixels, both drawn, and
// the part outside `clip` is left out. A run of one point is one pixel.
void DrawPolylines(const CPixelBuffer& buffer, const CPixelClip& clip, const CPixelTransform& transform,
                   const CPolylines& lines, uint32_t colour);
