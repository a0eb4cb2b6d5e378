// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of opaque 32-bit pixels as a PNG file (8-bit RGB), written with
// libpng directly: no row filter and fast compression suit the flat colours
// of a plot (see PngFile.cpp), and no image plugin is looked up or loaded.
// Lossless: the file reads back to the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// `pixels` holds `height` rows of `width` pixels 0xAARRGGBB (alpha is left
// out), each row `stride` pixels after the one before (a QImage in RGB32 or
// ARGB32 format, for instance). False when the file cannot be written
// (errno tells why for a system error).
bool WritePngFile(const std::string& path, const uint32_t* pixels, int width, int height, std::ptrdiff_t stride);
