// SPDX-License-Identifier: GPL-3.0-or-later
// The surface a graph is drawn on, in plot coordinates (0..500 both ways,
// origin bottom-left). The window draws into a CRasterImage and shows it.
#pragma once

#include <cstdint>

struct CColor {
  uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const CColor&, const CColor&) = default;
};

inline constexpr CColor kWhite{255, 255, 255};
inline constexpr CColor kSilver{192, 192, 192};
inline constexpr CColor kGray{128, 128, 128};
inline constexpr CColor kBlue{0, 0, 255};
inline constexpr CColor kRed{255, 0, 0};

class CCanvas {
 public:
  virtual ~CCanvas() = default;
  // SetGraphMapping: plot (x, y) lands on column round(x * width / 500) and
  // row round(height - y * height / 500) of the image.
  virtual void SetMapping(int32_t plotWidth, int32_t plotHeight) = 0;
  virtual void FillWhite() = 0;  // the whole image
  virtual void SetPen(CColor color) = 0;
  virtual void MoveTo(int32_t x, int32_t y) = 0;
  virtual void LineTo(int32_t x, int32_t y) = 0;  // both end pixels drawn, clipped to the image
};
