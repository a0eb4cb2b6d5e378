// SPDX-License-Identifier: GPL-3.0-or-later
// A plain RGB32 pixel buffer with the CCanvas drawing rules: the one
// implementation the window shows and the tests read back pixel by pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/Canvas.h"

class CRasterImage final : public CCanvas {
 public:
  CRasterImage(int width = 501, int height = 241);

  void SetMapping(int32_t plotWidth, int32_t plotHeight) override;
  void FillWhite() override;
  void SetPen(CColor color) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  CColor Pixel(int column, int row) const;
  // 0xffRRGGBB per pixel, row by row: the layout of QImage::Format_RGB32.
  const uint32_t* Bits() const { return pixels_.data(); }
  bool operator==(const CRasterImage& other) const { return pixels_ == other.pixels_; }

 private:
  int width_, height_;
  int32_t plotWidth_ = 500, plotHeight_ = 240;
  uint32_t pen_ = 0xff000000u;
  int32_t penX_ = 0, penY_ = 0;  // plot coordinates
  std::vector<uint32_t> pixels_;
};
