// SPDX-License-Identifier: GPL-3.0-or-later
// WritePngFile: the file reads back (with libpng's own reader) to the same
// pixels, row stride and alpha ignored; a file that cannot be made is false.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "graph/PngFile.h"

namespace {

// Every call gives the same path in the temporary directory, so a file left behind by an earlier
// run is overwritten.
std::filesystem::path TemporaryPng(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("quelvora-png-") + name + ".png");
}

// Read stays false when the file cannot be opened or decoded. Rgb holds tightly packed rows of
// Width * 3 bytes.
struct CReadBack {
  bool Read = false;
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
};

CReadBack ReadPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  CReadBack result;
  // When the header cannot be read, the result comes back with Read false and zero sizes, so the
  // test's check on Read fails.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  result.Width = static_cast<int>(image.width);
  result.Height = static_cast<int>(image.height);
  EXPECT_EQ(PNG_FORMAT_RGB, image.format);  // 8-bit RGB, no alpha in the file
  // Asking libpng for 8-bit RGB makes PNG_IMAGE_SIZE equal to width * 3 * height. The row stride
  // of 0 passed below means packed rows.
  image.format = PNG_FORMAT_RGB;
  result.Rgb.resize(PNG_IMAGE_SIZE(image));
  result.Read = png_image_finish_read(&image, nullptr, result.Rgb.data(), 0, nullptr) != 0;
  return result;
}

TEST(PngFileTest, ReadsBackToTheSamePixels) {
  const struct {
    const char* Name;
    int Width, Height, Stride;
  } cases[] = {
      {"one pixel", 1, 1, 1},
      {"rows with a gap between them", 37, 11, 40},  // a stride past the width is skipped
      {"a picture's size", 720, 600, 720},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The 0xdeadbeef filler stays in the gap columns past Width. It would show up in the file only
    // if the writer read the gap.
    std::vector<uint32_t> pixels(static_cast<std::size_t>(c.Stride) * c.Height, 0xdeadbeef);
    // For example, x = 1 and y = 2 gives alpha 9, red 1, green 6 and blue 11.
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x)  // every channel differs; alpha varies and is left out
        pixels[static_cast<std::size_t>(y) * c.Stride + x] =
            (static_cast<uint32_t>(x * 7 + y) & 0xff) << 24 | (static_cast<uint32_t>(x) & 0xff) << 16 |
            (static_cast<uint32_t>(y * 3) & 0xff) << 8 | (static_cast<uint32_t>(x + 5 * y) & 0xff);
    const std::filesystem::path path = TemporaryPng("roundtrip");
    ASSERT_TRUE(WritePngFile(path.string(), pixels.data(), c.Width, c.Height, c.Stride));
    const CReadBack back = ReadPng(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(back.Read);
    ASSERT_EQ(c.Width, back.Width);
    ASSERT_EQ(c.Height, back.Height);
    int wrong = 0;
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) {
        const uint32_t pixel = pixels[static_cast<std::size_t>(y) * c.Stride + x];
        // The read-back index uses Width, not Stride, because the decoded rows have no gap.
        const uint8_t* rgb = &back.Rgb[(static_cast<std::size_t>(y) * c.Width + x) * 3];
        // Mismatches are counted instead of asserted one by one, so a bad image gives a single
        // failure rather than thousands.
        wrong += rgb[0] != ((pixel >> 16) & 0xff) || rgb[1] != ((pixel >> 8) & 0xff) || rgb[2] != (pixel & 0xff);
      }
    EXPECT_EQ(0, wrong);
  }
}

TEST(PngFileTest, AFileThatCannotBeMadeIsFalse) {
  const uint32_t pixel = 0xff102030;
  // The parent folder does not exist, so the file cannot be created.
  EXPECT_FALSE(WritePngFile("/no/such/folder/out.png", &pixel, 1, 1, 1));
  EXPECT_FALSE(std::filesystem::exists("/no/such/folder/out.png"));
}

}  // namespace
