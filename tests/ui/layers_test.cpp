#include "ui/layers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/element.hpp"
#include "ui/headless.hpp"

namespace brisklane::ui {
namespace {

using Msg = std::variant<int, std::string>;
using E = Element<Msg>;

// A base with a big button, and optionally a dimmed layer with a centred
// 200 × 100 card that holds one button.
E scene(bool overlay, bool opaque_card = true) {
  std::vector<E> layers;
  layers.push_back(E::button(E::space(Fill, Fill), Msg{1}).width(Fill).height(Fill).id("base"));
  if (overlay) {
    E card = E::container(E::button("ok", Msg{std::string("ok")}).id("ok"))
                 .width(Fixed(200))
                 .height(Fixed(100))
                 .center()
                 .background(Color::rgb(0x202020));
    if (opaque_card) card = std::move(card).opaque();
    layers.push_back(E::layer("dialog",
                              E::container(std::move(card))
                                  .width(Fill)
                                  .height(Fill)
                                  .center()
                                  .background(Color{0, 0, 0, 0.35f}),
                              Msg{std::string("close")}));
  }
  return E::stack(std::move(layers));
}

TEST(Layers, TopLayerTakesTheClickAndTheBackdropBlocksTheBase) {
  Headless h({800, 600});
  EXPECT_EQ(h.click(scene(false), 50, 50), (std::vector<Msg>{1}));
  // Outside the card: the backdrop's close message, never the base button.
  EXPECT_EQ(h.click(scene(true), 50, 50), (std::vector<Msg>{std::string("close")}));
  // On the card's button: the button only.
  EXPECT_EQ(h.click(scene(true), 400, 300), (std::vector<Msg>{std::string("ok")}));
  // Inside the card beside the button: nothing at all.
  EXPECT_TRUE(h.click(scene(true), 310, 260).empty());
  // Without blocking, a press inside the card reaches the backdrop.
  EXPECT_EQ(h.click(scene(true, false), 310, 260), (std::vector<Msg>{std::string("close")}));
}

TEST(Layers, TwoLayersOnlyTheUpperOneCloses) {
  Headless h({800, 600});
  const E two = E::stack({E::button(E::space(Fill, Fill), Msg{1}).width(Fill).height(Fill),
                          E::layer("a", E::space(Fill, Fill), Msg{std::string("a")}),
                          E::layer("b", E::space(Fill, Fill), Msg{std::string("b")})});
  EXPECT_EQ(h.click(two, 10, 10), (std::vector<Msg>{std::string("b")}));
}

TEST(Layers, HoverMessagesOnlyWhenThePointerMoves) {
  Headless h({400, 300});
  auto rows = [](int first) {
    std::vector<E> r;
    for (int i = 0; i < 3; ++i)
      r.push_back(E::button("row", Msg{100 + first + i})
                      .on_hover(Msg{first + i})
                      .width(Fill)
                      .height(Fixed(20))
                      .id("row" + std::to_string(i)));
    return E::column(std::move(r)).width(Fill);
  };
  h.mouse_move(10, 25);  // over the second row
  h.frame(rows(0));
  EXPECT_EQ(h.frame(rows(0)), std::vector<Msg>{});  // still pointer
  // The rows change under a still pointer: nothing.
  EXPECT_EQ(h.frame(rows(10)), std::vector<Msg>{});
  h.mouse_move(12, 26);
  EXPECT_EQ(h.frame(rows(10)), (std::vector<Msg>{11}));
}

TEST(Layers, NarrowWindowsClampAtZero) {
  Headless h({480, 300});
  E root = E::row({E::space(Fixed(400), Fill), E::space(Fixed(300), Fill), E::space(Fill, Fill)})
               .width(Fill)
               .height(Fill);
  E::Layout l;
  h.frame(root, &l);
  for (const auto& c : l.children) {
    EXPECT_GE(c.rect.width, 0);
    EXPECT_LE(c.rect.x + c.rect.width, 480.0f + 0.01f);
  }
}

// Twenty 30-pixel buttons in a 100-pixel viewport, inside a clipped row.
E scrolled_list() {
  std::vector<E> items;
  for (int i = 0; i < 20; ++i)
    items.push_back(
        E::button("item", Msg{i}).width(Fill).height(Fixed(30)).id("i" + std::to_string(i)));
  return E::row(
             {E::scrollable("list", E::column(std::move(items)).width(Fill), ScrollAxis::Vertical)
                  .scrollbar_width(10)
                  .width(Fixed(200))
                  .height(Fixed(100))})
      .width(Fill);
}

TEST(Scrollable, SnapMovesTheContentAndHiddenItemsTakeNoPress) {
  Headless h({400, 300});
  const E view = scrolled_list();
  EXPECT_EQ(h.click(view, 50, 15), (std::vector<Msg>{0}));
  // Below the viewport lies item 3's unscrolled place: clipped, no press.
  EXPECT_TRUE(h.click(view, 50, 105).empty());
  h.ops().snap_to("list", 0, 1.0f);
  h.frame(view);
  // At the end: the last item fills the viewport's bottom 30 pixels.
  EXPECT_EQ(h.click(view, 50, 85), (std::vector<Msg>{19}));
}

// The list reports where it stands once, then only after it moved.
TEST(Scrollable, ReportsItsOffsetWhenItChanges) {
  Headless h({400, 300});
  std::vector<E> items;
  for (int i = 0; i < 20; ++i) items.push_back(E::space(Fill, Fixed(30)));
  const E view =
      E::scrollable("list", E::column(std::move(items)).width(Fill), ScrollAxis::Vertical)
          .on_scroll([](float offset, float viewport, float content) {
            return Msg{std::to_string(int(offset)) + "/" + std::to_string(int(viewport)) + "/" +
                       std::to_string(int(content))};
          })
          .width(Fixed(200))
          .height(Fixed(100));
  EXPECT_EQ(h.frame(view), (std::vector<Msg>{std::string("0/100/600")}));
  EXPECT_TRUE(h.frame(view).empty());
  h.ops().snap_to("list", 0, 1.0f);
  EXPECT_EQ(h.frame(view), (std::vector<Msg>{std::string("500/100/600")}));
  EXPECT_TRUE(h.frame(view).empty());
}

// A snap that names an element to keep whole scrolls on only as far as it
// takes: after a relative snap, or alone from where the strip stands. An
// element longer than the view shows its start; an unknown one is ignored.
TEST(Scrollable, KeepsTheNamedElementWholeWithTheLeastScroll) {
  // A sideways strip 100 wide over items of widths 40, 150, 40, ... at 4 apart.
  const std::vector<float> widths = {40, 150, 40, 40, 40, 40};
  std::vector<E> items;
  for (std::size_t i = 0; i < widths.size(); ++i)
    items.push_back(E::space(Fixed(widths[i]), Fixed(20)).id("t" + std::to_string(i)));
  const E view = E::scrollable("strip", E::row(std::move(items)).spacing(4), ScrollAxis::Horizontal)
                     .width(Fixed(100))
                     .height(Fixed(20));
  // Content: t0 0–40, t1 44–194, t2 198–238, t3 242–282, t4 286–326, t5 330–370.
  struct Step {
    const char* what;
    std::optional<float> relative;  // none: reveal only
    std::string keep;
    float offset;
  };
  const Step steps[] = {
      {"already whole: stays", std::nullopt, "t0", 0},
      {"right of the view: its end at the view's end", std::nullopt, "t3", 182},
      {"longer than the view: its start", std::nullopt, "t1", 44},
      {"left of the view: its start at the view's start", std::nullopt, "t0", 0},
      {"the relative offset when that shows it whole", 1.0f, "t5", 270},
      {"else corrected", 0.5f, "t4", 226},
      {"an unknown element: the relative offset alone", 0.5f, "t9", 135},
  };
  Headless h({400, 100});
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.relative)
      h.ops().snap_to("strip", *s.relative, 0, s.keep);
    else
      h.ops().reveal("strip", s.keep);
    h.frame(view);
    EXPECT_FLOAT_EQ(h.scroll_offset("strip"), s.offset);
  }
}

TEST(Scrollable, LeavesTheClipAsItFoundItForLayersAfterIt) {
  Headless h({400, 300});
  const E view =
      E::stack({scrolled_list(), E::layer("top", E::space(Fill, Fill), Msg{std::string("close")})});
  EXPECT_EQ(h.click(view, 350, 250), (std::vector<Msg>{std::string("close")}));
}

// A viewport over both axes: the wheel scrolls down, a sideways wheel or
// Shift with the wheel across, a snap to the far corner shows the content's
// end past both bars; content smaller than the viewport fills it, no bars.
TEST(Scrollable, BothAxesScrollOnTheirOwnWheelsAndReachTheEnd) {
  Headless h({400, 300});
  Rect seen;
  auto view = [&](Size content) {
    return E::row({E::scrollable("both",
                                 E::canvas(Fill, Fixed(content.height),
                                           [&](const Rect& r, std::vector<Msg>&) { seen = r; })
                                     .natural_width_of(std::string(
                                         static_cast<std::size_t>(content.width / 8), 'x')),
                                 ScrollAxis::Both)
                       .scrollbar_width(10)
                       .width(Fixed(200))
                       .height(Fixed(100))});
  };
  // 8 px per character under the test's measure is not what the real font
  // gives, so the expectations read the content width off the layout.
  const E big = view({1000, 600});
  E::Layout l;
  h.mouse_move(50, 50);
  h.frame(big, &l);
  const float content_w = l.children.at(0).children.at(0).rect.width;
  ASSERT_GT(content_w, 400);
  EXPECT_EQ(seen, (Rect{0, 0, content_w, 600}));

  h.wheel(0, -1);  // one step down
  h.frame(big);
  EXPECT_EQ(seen, (Rect{0, -48, content_w, 600}));
  h.key(NamedKey::Other, true, Modifiers{.shift = true});
  h.wheel(0, -1);  // Shift: across instead
  h.frame(big);
  EXPECT_EQ(seen, (Rect{-48, -48, content_w, 600}));
  h.key(NamedKey::Other, false);
  h.wheel(1, 0);  // a sideways wheel
  h.frame(big);
  EXPECT_EQ(seen, (Rect{-96, -48, content_w, 600}));

  h.ops().snap_to("both", 1, 1);
  h.frame(big);
  EXPECT_EQ(seen, (Rect{-(content_w - 190), -(600 - 90), content_w, 600}));

  const E small = view({80, 40});
  h.frame(small);
  EXPECT_EQ(seen, (Rect{0, 0, 200, 40}));
}

}  // namespace
}  // namespace brisklane::ui
