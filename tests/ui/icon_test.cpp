#include "ui/icon.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace brisklane::ui {
namespace {

std::array<int, 4> at(const Screenshot& img, int x, int y) {
  const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Colour of the pixel under a point of the 64-unit drawing.
std::array<int, 4> unit(const Screenshot& img, float ux, float uy) {
  return at(img, static_cast<int>(ux * 4), static_cast<int>(uy * 4));
}

void expect_near(std::array<int, 4> got, std::array<int, 4> want, int tolerance, const char* what) {
  for (int i = 0; i < 4; ++i)
    EXPECT_LE(std::abs(got[i] - want[i]), tolerance)
        << what << " channel " << i << ": got " << got[i] << " want " << want[i];
}

TEST(Icon, SizeAndTransparentCorners) {
  const Screenshot img = render_icon();
  ASSERT_EQ(img.width, 256);
  ASSERT_EQ(img.height, 256);
  ASSERT_EQ(img.rgba.size(), 256u * 256u * 4u);
  for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}, {3, 3}, {252, 252}})
    EXPECT_EQ(at(img, x, y), (std::array<int, 4>{0, 0, 0, 0})) << x << "," << y;
  // Every pixel with no coverage is zero in all channels.
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    if (img.rgba[i + 3] == 0) {
      ASSERT_EQ(img.rgba[i] | img.rgba[i + 1] | img.rgba[i + 2], 0) << "pixel " << i / 4;
    }
  }
}

TEST(Icon, ColoursAtKnownPoints) {
  const Screenshot img = render_icon();
  expect_near(unit(img, 10.5f, 55.5f), {0x11, 0x18, 0x27, 255}, 0, "navy square");
  expect_near(unit(img, 2.1f, 32.1f), {0x25, 0x32, 0x47, 255}, 0, "slate outline");
  expect_near(unit(img, 19.2f, 15.2f), {0x4d, 0xd8, 0xe8, 255}, 4, "glyph top-left, cyan");
  expect_near(unit(img, 44.8f, 42.8f), {0xa0, 0x90, 0xf9, 255}, 12, "glyph bottom-right, violet");
  expect_near(unit(img, 40.0f, 46.0f), {0x55, 0xe6, 0xb5, 255}, 0, "mint cursor");
  // Straight alpha: an edge pixel is partly covered but keeps the full colour.
  // Along the diagonal, the first covered pixel lies on the outline's rounded corner.
  int i = 0;
  while (i < 64 && at(img, i, i)[3] == 0) ++i;
  const auto edge = at(img, i, i);
  EXPECT_LT(edge[3], 255);
  expect_near(edge, {0x25, 0x32, 0x47, edge[3]}, 0, "outline corner");
}

TEST(Icon, OtherSizesScale) {
  const Screenshot img = render_icon(64);
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.rgba.size(), 64u * 64u * 4u);
  EXPECT_EQ(img.rgba[3], 0);
}

}  // namespace
}  // namespace brisklane::ui
