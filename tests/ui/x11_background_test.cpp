#include "ui/x11_background.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace brisklane::ui {
namespace {

constexpr std::uint32_t kBg = 0x0009'0d14;
constexpr std::uint32_t kInk = 0x00e0'e0e0;

// An image of `rows` rows of 4 pixels (pitch 6 pixels, the last two not
// part of the image), where the rows listed in `ink` have one pixel of ink.
struct Image {
  static constexpr int kWidth = 4;
  static constexpr int kPitch = 6;
  std::vector<std::uint32_t> pixels;
  int rows;

  Image(int rows, std::vector<int> ink, int ink_column = 3)
      : pixels(rows * kPitch, kBg), rows(rows) {
    for (int y : ink) pixels[y * kPitch + ink_column] = kInk;
    // Beyond the row's width: never read as part of it.
    for (int y = 0; y < rows; ++y) pixels[y * kPitch + kWidth] = kInk;
  }
  std::vector<RowRun> runs() const {
    return row_runs(pixels.data(), kWidth, rows, kPitch * sizeof(std::uint32_t), kBg);
  }
};

TEST(RowRuns, RowsAreGroupedIntoBackgroundAndInkedRuns) {
  struct Case {
    int rows;
    std::vector<int> ink;
    std::vector<RowRun> want;
  };
  const Case cases[] = {
      {3, {}, {{0, 3, true}}},
      {3, {0, 1, 2}, {{0, 3, false}}},
      {6, {0, 1, 5}, {{0, 2, false}, {2, 3, true}, {5, 1, false}}},
      {5, {2}, {{0, 2, true}, {2, 1, false}, {3, 2, true}}},
      {1, {0}, {{0, 1, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Image(c.rows, c.ink).runs(), c.want) << c.rows;
}

TEST(RowRuns, AnyPixelOfTheRowCounts) {
  EXPECT_EQ(Image(2, {1}, 0).runs(), (std::vector<RowRun>{{0, 1, true}, {1, 1, false}}));
}

TEST(RowRuns, AnEmptyImageHasNoRuns) {
  EXPECT_TRUE(row_runs(nullptr, 4, 4, 16, kBg).empty());
  const std::uint32_t one = kBg;
  EXPECT_TRUE(row_runs(&one, 0, 1, 4, kBg).empty());
  EXPECT_TRUE(row_runs(&one, 1, 0, 4, kBg).empty());
}

}  // namespace
}  // namespace brisklane::ui
