/*
 * Saves a tiny RGBA image twice to the same path and decodes the file to check that the second
 * version replaced the first, then checks that a missing directory and an empty image make saving
 * fail.
 */
#include "ui/png.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <filesystem>

namespace brisklane::ui {
namespace {

namespace fs = std::filesystem;

TEST(Png, WritesAndReplacesAtomically) {
  // The process id keeps test runs at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("brisklane-png-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Screenshot img;
  img.width = 3;
  img.height = 2;
  // Red is 40 times the pixel's index, at most 200, so it still fits a byte.
  for (int i = 0; i < 6; ++i) img.rgba.insert(img.rgba.end(), {std::uint8_t(i * 40), 7, 9, 255});
  const fs::path file = dir / "shot.png";
  ASSERT_TRUE(save_png(file, img).ok());
  img.rgba[0] = 200;
  ASSERT_TRUE(save_png(file, img).ok());  // over an existing file
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(px[0], 200);
  EXPECT_EQ(px[5 * 4], 200);  // 5 * 40
  stbi_image_free(px);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
            1);  // no leftovers

  EXPECT_FALSE(save_png(dir / "missing" / "x.png", img).ok());
  EXPECT_FALSE(save_png(dir / "bad.png", Screenshot{}).ok());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace brisklane::ui
