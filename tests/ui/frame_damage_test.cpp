/*
 * Checks how a new frame is compared with the last one presented, to find which parts of the
 * window need redrawing. Each test builds draw data with frame(), passes it to compare() with a
 * key, and calls shown() to make that frame the baseline for later comparisons. The result is
 * either whole or a list of rects, and covers() asks whether one of them spans the given rows.
 */
#include "ui/frame_damage.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

#include "toolkit_context.hpp"

namespace brisklane::ui {
namespace {

struct Box {
  float x, y, w, h;
  ImU32 color = IM_COL32(200, 200, 200, 255);
};

// Real draw lists from the toolkit, one filled box per entry.
class FrameDamageTest : public ::testing::Test {
 protected:
  // The returned data belongs to ImGui and lasts only until the next NewFrame(), so each frame
  // must be compared before another is built.
  const ImDrawData& frame(const std::vector<Box>& boxes, ImVec2 display = {800, 600}) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    for (const Box& b : boxes) dl->AddRectFilled({b.x, b.y}, {b.x + b.w, b.y + b.h}, b.color);
    ImGui::Render();
    return *ImGui::GetDrawData();
  }

  // Whether some rect covers the rows [top, bottom).
  static bool covers(const FrameDamage::Result& r, float top, float bottom) {
    // One rect must span all the rows by itself; two that meet in the middle do not count.
    for (const Rect& a : r.rects)
      if (a.y <= top && a.y + a.height >= bottom) return true;
    return false;
  }

  testing::ToolkitContext context_;
  FrameDamage damage_;
};

TEST_F(FrameDamageTest, FirstFrameIsWholeAndAnIdenticalOneIsUnchanged) {
  const std::vector<Box> boxes = {{10, 10, 100, 20}, {10, 300, 300, 40}};
  auto first = damage_.compare(frame(boxes), 1);
  EXPECT_TRUE(first.whole);
  damage_.shown();
  auto again = damage_.compare(frame(boxes), 1);
  EXPECT_TRUE(again.unchanged());
  EXPECT_EQ(again.hash, first.hash);
}

TEST_F(FrameDamageTest, AChangeRedrawsOnlyTheBandsItTouches) {
  damage_.compare(frame({{10, 10, 100, 20}, {10, 300, 300, 40}}), 1);
  damage_.shown();
  const auto r =
      damage_.compare(frame({{10, 10, 100, 20}, {10, 300, 300, 40, IM_COL32(255, 0, 0, 255)}}), 1);
  ASSERT_FALSE(r.whole);
  ASSERT_EQ(r.rects.size(), 1u);
  EXPECT_TRUE(covers(r, 300, 340));
  EXPECT_EQ(r.rects[0].x, 0);
  EXPECT_EQ(r.rects[0].width, 800);
  // A rect reaching from the top box to the changed one would be at least 330 rows high (10 to
  // 340).
  EXPECT_LT(r.rects[0].height, 80);  // not the box at the top
}

TEST_F(FrameDamageTest, AMovedShapeRedrawsWhereItWasAndWhereItIs) {
  damage_.compare(frame({{10, 100, 50, 10}}), 1);
  damage_.shown();
  const auto r = damage_.compare(frame({{10, 400, 50, 10}}), 1);
  ASSERT_FALSE(r.whole);
  EXPECT_EQ(r.rects.size(), 2u);
  EXPECT_TRUE(covers(r, 100, 110));
  EXPECT_TRUE(covers(r, 400, 410));
}

TEST_F(FrameDamageTest, ADrawOrderChangeInOneBandIsSeen) {
  // The boxes overlap from x = 20 to 60, where the later one wins, so swapping them changes pixels
  // although the set of shapes stays the same.
  const Box a{10, 100, 50, 10, IM_COL32(255, 0, 0, 255)};
  const Box b{20, 100, 50, 10, IM_COL32(0, 0, 255, 255)};
  damage_.compare(frame({a, b}), 1);
  damage_.shown();
  const auto r = damage_.compare(frame({b, a}), 1);
  ASSERT_FALSE(r.whole);
  EXPECT_TRUE(covers(r, 100, 110));
}

TEST_F(FrameDamageTest, WholeWhenTheKeyTheSizeOrMostOfTheWindowChanges) {
  const std::vector<Box> boxes = {{10, 10, 100, 20}};
  damage_.compare(frame(boxes), 1);
  damage_.shown();
  // No shown() comes between these, so all three comparisons are against the same first frame.
  EXPECT_TRUE(damage_.compare(frame(boxes), 2).whole);  // background or textures
  EXPECT_TRUE(damage_.compare(frame(boxes, {800, 500}), 1).whole);
  EXPECT_TRUE(damage_.compare(frame({{0, 0, 800, 580}}), 1).whole);
}

TEST_F(FrameDamageTest, FramesNotShownDoNotCount) {
  damage_.compare(frame({{10, 100, 50, 10}}), 1);
  damage_.shown();
  damage_.compare(frame({{10, 400, 50, 10}}), 1);  // built, never presented
  const auto r = damage_.compare(frame({{10, 200, 50, 10}}), 1);
  ASSERT_FALSE(r.whole);
  EXPECT_TRUE(covers(r, 100, 110));  // still on screen: must be erased
  EXPECT_TRUE(covers(r, 200, 210));
  // Rows 400 to 410 never reached the screen, so there is nothing to erase there.
  EXPECT_FALSE(covers(r, 400, 410));
}

TEST_F(FrameDamageTest, ScatteredChangesAreJoinedIntoAFewPasses) {
  std::vector<Box> before, after;
  for (int i = 0; i < 10; ++i) {
    // The boxes start at rows 40, 90 and so on up to 490, with 45 untouched rows between
    // neighbours.
    before.push_back({10, 40.0f + 50 * i, 20, 5});
    after.push_back({10, 40.0f + 50 * i, 20, 5, IM_COL32(0, 255, 0, 255)});
  }
  damage_.compare(frame(before), 1);
  damage_.shown();
  const auto r = damage_.compare(frame(after), 1);
  ASSERT_FALSE(r.whole);
  EXPECT_LE(r.rects.size(), FrameDamage::kMaxRects);
  for (const Box& b : after) EXPECT_TRUE(covers(r, b.y, b.y + b.h)) << b.y;
}

TEST_F(FrameDamageTest, ForgetDrawsTheNextFrameWhole) {
  const std::vector<Box> boxes = {{10, 10, 100, 20}};
  damage_.compare(frame(boxes), 1);
  damage_.shown();
  // Without this call the identical frame would come back as unchanged.
  damage_.forget();
  EXPECT_TRUE(damage_.compare(frame(boxes), 1).whole);
}

}  // namespace
}  // namespace brisklane::ui
