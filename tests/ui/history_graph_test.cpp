/*
 * Checks the geometry computed for a small percentage graph, without drawing anything. One call
 * turns a size, a ring of samples, an optional pointer position and a palette into background
 * rectangles, line points, area quads and an optional read-out. Samples run from oldest to newest,
 * with the newest at the right edge and one step standing for two seconds. The expected numbers
 * mostly use a 178 by 46 graph, where a step is exactly 2 px wide.
 */
#include "ui/history_graph.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

namespace brisklane::ui {
namespace {

// The second colour has its own alpha of 0.8, which shows up again on the zero line.
const HistoryGraphColors kColors{Color::rgb(0x101010), Color::rgb(0x202020, 0.8f),
                                 Color::rgb(0xEEEEEE), Color::rgb(0x999999), Color::rgb(0x3366CC)};

std::deque<float> ring(std::size_t n, float v) {
  return std::deque<float>(n, v);
}

TEST(HistoryGraph, BackgroundAndTheTwoLines) {
  const auto f = history_graph_frame(178, 46, {}, Point{170, 20}, kColors);
  ASSERT_EQ(f.rects.size(), 3u);
  EXPECT_EQ(f.rects[0].rect, (Rect{0, 0, 178, 46}));
  EXPECT_EQ(f.rects[0].color, kColors.background);
  // The middle line is at 46 / 2 = 23 and the zero line fills the last row, 46 - 1 = 45.
  EXPECT_EQ(f.rects[1].rect, (Rect{0, 23, 178, 1}));
  EXPECT_FLOAT_EQ(f.rects[1].color.a, 0.5f);
  EXPECT_EQ(f.rects[2].rect, (Rect{0, 45, 178, 1}));
  EXPECT_FLOAT_EQ(f.rects[2].color.a, 0.8f);  // the palette's own alpha
  // An empty ring: no line, no area and no read-out even under the pointer.
  EXPECT_TRUE(f.line.empty());
  EXPECT_TRUE(f.area.empty());
  EXPECT_FALSE(f.label.has_value());
  EXPECT_FALSE(f.dot.has_value());

  // With no width, or less than one pixel of height, even the background is left out, although
  // there are samples.
  EXPECT_TRUE(history_graph_frame(0, 46, ring(5, 10), std::nullopt, kColors).rects.empty());
  EXPECT_TRUE(history_graph_frame(178, 0.5f, ring(5, 10), std::nullopt, kColors).rects.empty());
}

TEST(HistoryGraph, PointsSpanTheWidthNewestOnTheRight) {
  // 89 steps of 2 px: a full ring starts on the left edge.
  std::deque<float> full;
  // 90 samples make 89 steps, and 89 * 2 = 178, the full width.
  for (int i = 0; i < 90; ++i) full.push_back(float(i));
  auto f = history_graph_frame(178, 46, full, std::nullopt, kColors);
  ASSERT_EQ(f.line.size(), 90u);
  EXPECT_FLOAT_EQ(f.line.front().x, 0);
  EXPECT_FLOAT_EQ(f.line.back().x, 178);

  f = history_graph_frame(178, 46, ring(10, 50), std::nullopt, kColors);
  ASSERT_EQ(f.line.size(), 10u);
  // A partly filled ring stays against the right edge: 10 samples are 9 steps, so the line starts
  // at 178 - 18 = 160.
  EXPECT_FLOAT_EQ(f.line.front().x, 178 - 9 * 2);
  // y = (h - 1) - v / 100 * (h - 3), clamped: 100 % at the 2 px margin.
  EXPECT_FLOAT_EQ(f.line.front().y, 45 - 0.5f * 43);

  // 150 is drawn as 100, giving 45 - 43 = 2, and -20 as 0, giving 45.
  f = history_graph_frame(178, 46, {150, -20}, std::nullopt, kColors);
  ASSERT_EQ(f.line.size(), 2u);
  EXPECT_FLOAT_EQ(f.line[0].y, 2);
  EXPECT_FLOAT_EQ(f.line[1].y, 45);
}

TEST(HistoryGraph, TheAreaIsAQuadPerSegmentDownToTheZeroLine) {
  // A dip in the middle: one convex polygon would fill the dip in.
  const auto f = history_graph_frame(178, 46, {100, 0, 100}, std::nullopt, kColors);
  // Three samples have two gaps between them, hence two quads.
  ASSERT_EQ(f.area.size(), 2u);
  for (std::size_t i = 0; i < f.area.size(); ++i) {
    // Corners go round the outline: along the line from left to right, then back along the zero
    // line. Another order would make the quad cross itself.
    const auto& q = f.area[i];
    EXPECT_EQ(q[0], f.line[i]);
    EXPECT_EQ(q[1], f.line[i + 1]);
    EXPECT_EQ(q[2], (Point{f.line[i + 1].x, 45}));
    EXPECT_EQ(q[3], (Point{f.line[i].x, 45}));
  }
  EXPECT_FLOAT_EQ(f.area_color.a, 0.15f);
  EXPECT_EQ(f.line_color, kColors.accent_dark);
  EXPECT_FLOAT_EQ(f.line_width, 2);
  // One value: nothing to join.
  const auto one = history_graph_frame(178, 46, {40}, std::nullopt, kColors);
  EXPECT_TRUE(one.area.empty());
  EXPECT_TRUE(one.line.empty());
}

TEST(HistoryGraph, PointerReadOut) {
  struct Case {
    const char* what;
    float width;
    std::deque<float> values;
    Point pointer;
    std::optional<std::string> label;  // none: no read-out
    // Left at zero for cases without a read-out, where the loop does not look at it.
    float rule_x = 0;
    float label_left = 0;
  };
  std::deque<float> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(float(10 * i));  // newest 90
  // The sample is found by rounding the distance from the right edge in steps. At x = 172.9 that
  // is 5.1 / 2 = 2.55, so 3 back: value 60, age 6 s, rule at 172. At x = 175 it is 1.5, which
  // rounds to 2. At x = 100 it is 39 back, beyond the 10 samples. For the near-left case the text
  // has 16 bytes, as the middle dot takes two in UTF-8, so the label starts at 174 - 96 = 78. In
  // the 20 px graph the same sum would be negative, hence the 2 px minimum.
  const std::vector<Case> cases = {
      {"newest value at the right edge", 178, ten, {177.5f, 10}, "90 % now", 178, 4},
      {"three samples back, rounded to the nearest",
       178,
       ten,
       {172.9f, 10},
       "60 % \u00b7 6 s ago",
       172,
       4},
      {"a half step rounds away from zero", 178, ten, {175, 10}, "70 % \u00b7 4 s ago", 174, 4},
      {"left of the oldest value", 178, ten, {100, 10}, std::nullopt},
      {"one value, pointed at", 178, {42.4f}, {177.5f, 40}, "42 % now", 178, 4},
      {"a value above 100 keeps its text", 178, {250, 250}, {177.5f, 1}, "250 % now", 178, 4},
      // Rule in the left half: the label sits right, its width 6 px a byte.
      {"label on the right of a rule near the left edge",
       178,
       ring(90, 5),
       {1, 5},
       "5 % \u00b7 178 s ago",
       0,
       174 - 6 * 16},
      {"a narrow graph keeps the label 2 px in",
       20,
       ring(90, 5),
       {1, 5},
       "5 % \u00b7 170 s ago",
       20 - 85 * (20.0f / 89),
       2},
  };
  for (const Case& c : cases) {
    const auto f = history_graph_frame(c.width, 46, c.values, c.pointer, kColors);
    if (!c.label) {
      // Label, rule and dot appear together or not at all.
      EXPECT_FALSE(f.label.has_value()) << c.what;
      EXPECT_FALSE(f.rule.has_value()) << c.what;
      EXPECT_FALSE(f.dot.has_value()) << c.what;
      continue;
    }
    ASSERT_TRUE(f.label.has_value()) << c.what;
    EXPECT_EQ(f.label->text, *c.label) << c.what;
    EXPECT_FLOAT_EQ(f.label->at.x, c.label_left) << c.what;
    EXPECT_FLOAT_EQ(f.label->at.y, 2) << c.what;
    EXPECT_FLOAT_EQ(f.label->size, 11) << c.what;
    ASSERT_TRUE(f.rule.has_value()) << c.what;
    // The narrow graph has a step of 20 / 89 px, which is not exact in floating point, so a small
    // tolerance is used.
    EXPECT_NEAR(f.rule->rect.x, c.rule_x, 1e-4) << c.what;
    EXPECT_FLOAT_EQ(f.rule->rect.width, 1) << c.what;
    EXPECT_FLOAT_EQ(f.rule->color.a, 0.6f) << c.what;
    ASSERT_TRUE(f.dot.has_value()) << c.what;
    EXPECT_FLOAT_EQ(f.dot->radius, 3) << c.what;
    // The dot is centred on the same x as the rule.
    EXPECT_NEAR(f.dot->centre.x, c.rule_x, 1e-4) << c.what;
  }
  // Off the graph (the pointer moved away): no read-out.
  EXPECT_FALSE(history_graph_frame(178, 46, ten, Point{177, 46}, kColors).label.has_value());
  // The y of 46 just above equals the height and so is already outside. Having no pointer gives
  // the same result.
  EXPECT_FALSE(history_graph_frame(178, 46, ten, std::nullopt, kColors).label.has_value());
}

}  // namespace
}  // namespace brisklane::ui
