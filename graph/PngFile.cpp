// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/PngFile.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>

namespace {

// libpng reports errors by a long jump; this keeps its message off stderr
// (the caller reports the failure).
void QuietWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePngFile(const std::string& path, const uint32_t* pixels, int width, int height, std::ptrdiff_t stride) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, QuietWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  volatile bool written = false;  // set after setjmp, read after a long jump
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Rows as they are, compressed fast: on a plot's large flat areas and
    // thin lines this gives smaller files than libpng's adaptive filters,
    // which try five filters on every row (a 720 x 600 Smith chart of a big
    // file: 101 KB in 5 ms, against 124 KB in 14 ms at Qt's settings).
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    // A pixel word 0xAARRGGBB is the bytes B G R A in memory on a
    // little-endian machine, A R G B on a big-endian one.
    if constexpr (std::endian::native == std::endian::little) {
      png_set_bgr(png);
      png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
      png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    for (int y = 0; y < height; ++y)
      png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + static_cast<std::ptrdiff_t>(y) * stride));
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}
