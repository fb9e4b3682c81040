#include "ui/tooltip.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "ui/element.hpp"
#include "ui/headless.hpp"
#include "ui/layers.hpp"

namespace brisklane::ui {
namespace {

using Msg = std::variant<int, std::string>;
using E = Element<Msg>;

TooltipStyle style(TooltipSide side, float gap, std::optional<float> max_width = {}) {
  TooltipStyle s;
  s.side = side;
  s.gap = gap;
  s.margin = 5;
  s.padding = Padding(4, 8);
  s.max_width = max_width;
  return s;
}

// A box goes on its side past the gap and the margin, centred on the
// element, and keeps the margin from the window's edges.
TEST(Tooltip, PlacedBesideItsElementInsideTheWindow) {
  const Size window{400, 300};
  const struct {
    const char* name;
    Rect anchor;
    TooltipSide side;
    float gap;
    Rect want;
  } cases[] = {
      {"below, centred", {100, 50, 60, 20}, TooltipSide::Below, 4, {80, 79, 100, 30}},
      {"below, no gap", {100, 50, 60, 20}, TooltipSide::Below, 0, {80, 75, 100, 30}},
      {"right, centred", {100, 50, 60, 20}, TooltipSide::Right, 0, {165, 45, 100, 30}},
      // At the right edge: pulled in to 5 px from it.
      {"below, at the right edge", {350, 50, 40, 20}, TooltipSide::Below, 4, {295, 79, 100, 30}},
      {"below, at the left edge", {0, 50, 20, 20}, TooltipSide::Below, 4, {5, 79, 100, 30}},
      // Under the window's bottom: moved up over its element.
      {"below, at the bottom", {100, 280, 60, 20}, TooltipSide::Below, 4, {80, 265, 100, 30}},
      {"right, at the right edge", {330, 0, 60, 20}, TooltipSide::Right, 0, {295, 5, 100, 30}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(place_tooltip(c.anchor, {100, 30}, style(c.side, c.gap), window), c.want) << c.name;
}

// Hovering shows the tooltip in its box; a text longer than the box's
// widest wraps inside it; leaving hides it; of two nested elements with
// tooltips, the inner one's shows.
TEST(Tooltip, ShownWhileHoveredWrappedWithinItsWidth) {
  Headless h({800, 600});
  const std::string long_tip =
      "New branch in its own folder beside the repository, with an agent started in it "
      "(asks first)";
  const E view = E::column({E::button("wide", Msg{1})
                                .width(Fixed(200))
                                .height(Fixed(30))
                                .tooltip(long_tip, style(TooltipSide::Below, 4, 340)),
                            E::container(E::button("inner", Msg{2})
                                             .width(Fixed(100))
                                             .height(Fixed(30))
                                             .tooltip("inner", style(TooltipSide::Right, 0)))
                                .padding(20)
                                .tooltip("outer", style(TooltipSide::Below, 0))})
                     .padding(100);
  h.mouse_move(5, 5);
  h.frame(view);
  EXPECT_FALSE(layers::shown_tooltip());

  h.mouse_move(150, 110);
  h.frame(view);
  const auto wide = layers::shown_tooltip();
  ASSERT_TRUE(wide);
  EXPECT_LE(wide->box.width, 340);
  EXPECT_GT(wide->lines.size(), 1u);
  std::string joined;
  for (const auto& l : wide->lines) joined += (joined.empty() ? "" : " ") + l;
  EXPECT_EQ(joined, long_tip);  // every word, in order
  EXPECT_FLOAT_EQ(wide->box.y, 130 + 4 + 5);
  EXPECT_NEAR(wide->box.x + wide->box.width / 2, 200, 0.5f);

  h.mouse_move(150, 170);  // on the inner button
  h.frame(view);
  const auto inner = layers::shown_tooltip();
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->lines, std::vector<std::string>{"inner"});
  EXPECT_FLOAT_EQ(inner->box.x, 220 + 5);

  h.mouse_move(110, 135);  // in the container, beside the inner button
  h.frame(view);
  const auto outer = layers::shown_tooltip();
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer->lines, std::vector<std::string>{"outer"});
}

}  // namespace
}  // namespace brisklane::ui
