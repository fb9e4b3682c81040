#include "ui/element.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "ui/headless.hpp"

namespace brisklane::ui {
namespace {

using Msg = std::variant<int, std::string>;
using E = Element<Msg>;

// Every character 8 wide, lines 16 high: geometry independent of fonts.
Size fake_measure(FontFace, float, std::string_view s) {
  float widest = 0, lines = 1;
  std::size_t from = 0;
  for (std::size_t feed = s.find('\n'); feed != std::string_view::npos;
       from = feed + 1, feed = s.find('\n', from), ++lines)
    widest = std::max(widest, 8.0f * static_cast<float>(feed - from));
  widest = std::max(widest, 8.0f * static_cast<float>(s.size() - from));
  return {widest, 16.0f * lines};
}

TEST(Layout, RowSharesSpaceByPortion) {
  const E root = E::row({
                            E::space(Fixed(100), Fill),
                            E::space(Fill, Fill),
                            E::space(FillPortion(3), Fill),
                            E::text("abcd"),
                        })
                     .spacing(10)
                     .padding(Padding(5, 20))
                     .width(Fill)
                     .height(Fill);
  const auto l = root.layout({0, 0, 1000, 200}, fake_measure);
  EXPECT_EQ(l.rect, (Rect{0, 0, 1000, 200}));
  ASSERT_EQ(l.children.size(), 4u);
  // Inner width 960; spacing 30; fixed 100 and text 32 leave 798 for 1 + 3 portions.
  EXPECT_EQ(l.children[0].rect, (Rect{20, 5, 100, 190}));
  EXPECT_FLOAT_EQ(l.children[1].rect.x, 130);
  EXPECT_FLOAT_EQ(l.children[1].rect.width, 798.0f / 4);
  EXPECT_FLOAT_EQ(l.children[2].rect.width, 798.0f * 3 / 4);
  EXPECT_EQ(l.children[3].rect, (Rect{948, 5, 32, 16}));
}

// A strip that keeps room for its chosen entry takes it before the fixed
// children after it, which get what is left; with room enough for all,
// nothing changes.
TEST(Layout, AFillChildKeepsRoomForItsChosenEntryFirst) {
  auto strip = [](const char* keep) {
    std::vector<E> entries;
    for (int i = 0; i < 3; ++i)
      entries.push_back(E::space(Fixed(60), Fixed(10)).id("e" + std::to_string(i)));
    return E::row({E::scrollable("s", E::row(std::move(entries)).spacing(4), ScrollAxis::Horizontal)
                       .width(Fill)
                       .keep_room_for(keep),
                   E::space(Fixed(150), Fixed(10))})
        .spacing(8)
        .width(Fill);
  };
  struct Case {
    float width;
    const char* keep;
    float strip, fixed;
  };
  for (const Case& c : {Case{100, "e1", 60, 32}, Case{50, "e1", 42, 0}, Case{100, "none", 0, 92},
                        Case{400, "e1", 242, 150}}) {
    const auto l = strip(c.keep).layout({0, 0, c.width, 10}, fake_measure);
    EXPECT_FLOAT_EQ(l.children[0].rect.width, c.strip) << c.width << c.keep;
    EXPECT_FLOAT_EQ(l.children[1].rect.width, c.fixed) << c.width << c.keep;
  }
}

TEST(Layout, ColumnAndAlignment) {
  const E root = E::column({
                               E::text("top").width(Fill),
                               E::space(Shrink, Fill),
                               E::text("ab").width(Shrink),
                           })
                     .align_x(Align::End)
                     .width(Fill)
                     .height(Fill);
  const auto l = root.layout({10, 20, 300, 100}, fake_measure);
  EXPECT_EQ(l.children[0].rect, (Rect{10, 20, 300, 16}));
  EXPECT_EQ(l.children[1].rect, (Rect{310, 36, 0, 68}));
  EXPECT_EQ(l.children[2].rect, (Rect{294, 104, 16, 16}));
}

TEST(Layout, ContainerCentresAndShrinkWraps) {
  const E centred = E::container(E::text("hello")).width(Fill).height(Fill).center().padding(10);
  const auto l = centred.layout({0, 0, 200, 100}, fake_measure);
  EXPECT_EQ(l.children[0].rect, (Rect{80, 42, 40, 16}));

  const E wrapped = E::container(E::text("hello")).padding(Padding(2, 4));
  EXPECT_EQ(wrapped.layout({0, 0, 200, 100}, fake_measure).rect, (Rect{0, 0, 48, 20}));

  const E button = E::button("ok", Msg{1});
  EXPECT_EQ(button.layout({0, 0, 200, 100}, fake_measure).children[0].rect, (Rect{10, 4, 16, 16}));
}

TEST(Layout, OverflowIsClampedNotNegative) {
  const E root =
      E::row({E::space(Fixed(80), Fill), E::space(Fixed(80), Fill), E::space(Fill, Fill)});
  const auto l = root.layout({0, 0, 100, 10}, fake_measure);
  EXPECT_FLOAT_EQ(l.children[0].rect.width, 80);
  EXPECT_FLOAT_EQ(l.children[1].rect.width, 20);
  EXPECT_FLOAT_EQ(l.children[2].rect.width, 0);
  EXPECT_LE(l.children[2].rect.x + l.children[2].rect.width, 100);
}

// Cards of a fixed width flow onto as many lines as the width needs, and
// what holds them (a column in a scrolled view) grows to the lines' height.
TEST(Layout, WrapGoesOnToNewLinesAndHoldersGrow) {
  auto cards = [](int n) {
    std::vector<E> v;
    for (int i = 0; i < n; ++i) v.push_back(E::space(Fixed(100), Fixed(40 + 10 * (i % 2))));
    return E::wrap(std::move(v)).spacing(10).width(Fill);
  };
  struct Case {
    float width;
    std::vector<Rect> want;
    float content_height;
  };
  const std::vector<Case> cases = {
      // Two fit in 250 (100 + 10 + 100); the third starts a line below the
      // taller one.
      {250, {{0, 0, 100, 40}, {110, 0, 100, 50}, {0, 60, 100, 40}}, 100},
      // Exactly three widths and two gaps.
      {320, {{0, 0, 100, 40}, {110, 0, 100, 50}, {220, 0, 100, 40}}, 50},
      // Narrower than one card: one per line, none dropped.
      {60, {{0, 0, 60, 40}, {0, 50, 60, 50}, {0, 110, 60, 40}}, 150},
  };
  for (const Case& c : cases) {
    const E root =
        E::scrollable("s", E::column({cards(3), E::space(Fixed(10), Fixed(7))}).width(Fill),
                      ScrollAxis::Vertical);
    const auto l = root.layout({0, 0, c.width, 30}, fake_measure);
    const auto& column = l.children.at(0);
    const auto& wrap = column.children.at(0);
    ASSERT_EQ(wrap.children.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(wrap.children[i].rect, c.want[i]) << c.width;
    EXPECT_FLOAT_EQ(wrap.rect.height, c.content_height) << c.width;
    // The next child sits below every line.
    EXPECT_FLOAT_EQ(column.children.at(1).rect.y, c.content_height) << c.width;
    EXPECT_FLOAT_EQ(column.rect.height, c.content_height + 7) << c.width;
  }
}

// A row, column, container, scrollable or button given no length fills
// along each axis where a child fills; without that the parent shrinks to
// its content and the filling child is left with nothing.
TEST(Layout, ParentsWithoutALengthFillWhereAChildFills) {
  // A fixed-width panel beside a filling body, between a header and a
  // status line: the body takes what the panel leaves, and the status line
  // stays at the bottom.
  {
    const E root =
        E::column({E::text("header"), E::row({E::space(Fixed(270), Fill), E::space(Fill, Fill)}),
                   E::text("status")})
            .width(Fill)
            .height(Fill);
    const auto l = root.layout({0, 0, 1000, 500}, fake_measure);
    const auto& middle = l.children.at(1);
    EXPECT_EQ(middle.rect, (Rect{0, 16, 1000, 468}));
    EXPECT_EQ(middle.children.at(1).rect, (Rect{270, 16, 730, 468}));
    EXPECT_FLOAT_EQ(l.children.at(2).rect.y + l.children.at(2).rect.height, 500);
  }
  // A spacer in a title row pushes the button to the right edge, through a
  // container and a button that state no width either.
  {
    const E title = E::row({E::text("GIT"), E::space(), E::button("r", Msg{1})});
    const E root = E::container(
        E::container(E::button(E::container(E::text("x")).width(Fill), Msg{2}).padding(0)));
    const E panel = E::column({title, root}).width(Fixed(300));
    const auto l = panel.layout({0, 0, 1000, 500}, fake_measure);
    const auto& row = l.children.at(0);
    EXPECT_FLOAT_EQ(row.rect.width, 300);
    EXPECT_FLOAT_EQ(row.children.at(2).rect.x + row.children.at(2).rect.width, 300);
    EXPECT_FLOAT_EQ(l.children.at(1).children.at(0).children.at(0).rect.width, 300);
  }
  // A scroll area around filling content fills both ways.
  {
    const E scrolled =
        E::scrollable("s", E::column({E::space(Fill, Fixed(40))}), ScrollAxis::Vertical);
    EXPECT_EQ(scrolled.width(), Fill);
    const E root = E::column(
        {E::text("head"), E::scrollable("t", E::space(Fill, Fill), ScrollAxis::Vertical)});
    const auto l = root.layout({0, 0, 400, 300}, fake_measure);
    EXPECT_EQ(l.children.at(1).rect, (Rect{0, 16, 400, 284}));
  }
  // A length stated on the parent wins, whatever its children ask for.
  {
    const E shrunk = E::row({E::text("ab"), E::space(Fill, Fill)}).width(Shrink).height(Shrink);
    EXPECT_EQ(shrunk.layout({0, 0, 400, 300}, fake_measure).rect, (Rect{0, 0, 16, 16}));
    const E fixed = E::container(E::space(Fill, Fill)).width(Fixed(50));
    EXPECT_EQ(fixed.layout({0, 0, 400, 300}, fake_measure).rect, (Rect{0, 0, 50, 300}));
  }
  // Children that only shrink leave the parent shrinking.
  {
    const E row = E::row({E::text("ab"), E::space(Fixed(10), Fixed(10))});
    EXPECT_EQ(row.width(), Shrink);
    EXPECT_EQ(row.height(), Shrink);
  }
}

// A card centred in a window lower than itself: the scroll area between
// its title and its buttons takes what they leave, up to its content, and
// scrolls the rest, so the title, the buttons and each row of the body keep
// their heights. In a window high enough nothing changes.
TEST(Layout, AScrollAreaGivesWayInACardTallerThanTheWindow) {
  auto card = [] {
    std::vector<E> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(E::text("row " + std::to_string(i)));
    return E::container(E::column({E::text("title"),
                                   E::scrollable("body", E::column(std::move(rows)).spacing(4),
                                                 ScrollAxis::Vertical),
                                   E::row({E::space(), E::button("ok", Msg{1})})})
                            .spacing(8))
        .padding(10);
  };
  // Rows 10 × 16 + 9 × 4 = 196; the whole card 10 + 16 + 8 + 196 + 8 + 24 + 10 = 272.
  struct Case {
    float window, body;
  };
  for (const Case& c : {Case{400, 196}, Case{272, 196}, Case{200, 124}, Case{90, 14}}) {
    SCOPED_TRACE(c.window);
    const E root = E::container(card()).width(Fill).height(Fill).center();
    const auto l = root.layout({0, 0, 300, c.window}, fake_measure);
    const Rect& box = l.children.at(0).rect;
    EXPECT_FLOAT_EQ(box.height, std::min(c.window, 272.0f));
    const auto& parts = l.children.at(0).children.at(0).children;
    EXPECT_FLOAT_EQ(parts.at(0).rect.height, 16);
    EXPECT_FLOAT_EQ(parts.at(1).rect.height, c.body);
    for (const auto& row : parts.at(1).children.at(0).children)
      EXPECT_FLOAT_EQ(row.rect.height, 16);
    EXPECT_FLOAT_EQ(parts.at(2).rect.height, 24);
    EXPECT_FLOAT_EQ(parts.at(2).rect.y + 24 + 10, box.y + box.height);
  }
  // Across a row alike: a strip of tabs gives way to the button beside it.
  {
    const E row =
        E::row({E::scrollable("tabs", E::text("a long strip of tabs"), ScrollAxis::Horizontal),
                E::button("+", Msg{1})});
    const auto l = row.layout({0, 0, 100, 30}, fake_measure);
    EXPECT_FLOAT_EQ(l.children.at(0).rect.width, 72);
    EXPECT_FLOAT_EQ(l.children.at(1).rect.width, 28);
  }
  // A filling body asking for a least height fills a higher viewport, and
  // scrolls in a lower one.
  for (const auto& [window, content] : {std::pair{300.0f, 284.0f}, std::pair{100.0f, 150.0f}}) {
    const E root = E::column(
        {E::text("head"),
         E::scrollable("s",
                       E::column({E::space(Fill, FillPortion(2)), E::space(Fill, FillPortion(5))})
                           .min_height(150),
                       ScrollAxis::Vertical)});
    const auto l = root.layout({0, 0, 400, window}, fake_measure);
    EXPECT_FLOAT_EQ(l.children.at(1).rect.height, window - 16);
    EXPECT_FLOAT_EQ(l.children.at(1).children.at(0).rect.height, content);
  }
}

// A text wider than the width it gets wraps at word gaps and grows
// downwards, and what holds it grows with it: a column, a row that squeezes
// it beside a fixed child, and a box of bounded width.
TEST(Layout, TextWrapsAtTheWidthItGets) {
  const std::string sentence = "one two three four five";  // 184 wide on one line
  struct Case {
    const char* name;
    E view;
    float window;
    float text_width;  // the width the text gets
    int lines;
  };
  std::vector<Case> cases;
  cases.push_back({"column", E::column({E::text(sentence)}).width(Fill), 100, 100, 3});
  cases.push_back({"row beside a fixed child",
                   E::row({E::space(Fixed(40), Fixed(10)), E::text(sentence)}).spacing(10), 120, 70,
                   4});
  cases.push_back({"box of bounded width",
                   E::container(E::text(sentence)).padding(Padding(0, 5)).max_width(110), 300, 100,
                   3});
  cases.push_back({"room enough", E::column({E::text(sentence)}).width(Fill), 184, 184, 1});
  for (Case& c : cases) {
    // The view, then a line under it.
    const E root = E::column({std::move(c.view), E::space(Fixed(10), Fixed(5))}).width(Fill);
    const auto l = root.layout({0, 0, c.window, 400}, fake_measure);
    const auto* text = &l.children.at(0);
    while (!text->children.empty()) text = &text->children.back();
    EXPECT_LE(text->rect.width, c.text_width) << c.name;
    EXPECT_FLOAT_EQ(text->rect.height, 16.0f * static_cast<float>(c.lines)) << c.name;
    // Whatever holds the text is as tall as its lines; the next line is below them.
    EXPECT_GE(l.children[0].rect.height, text->rect.height) << c.name;
    EXPECT_GE(l.children[1].rect.y, text->rect.y + text->rect.height) << c.name;
  }
}

// A single-line text never wraps: given less width than it needs it shows
// the longest start of it that fits with "…" after it, cut between
// characters, never inside one.
TEST(Layout, SingleLineTextIsCutWithAnEllipsis) {
  struct Case {
    const char* text;
    float width;
    const char* shown;
  };
  // 8 px a byte; "…" is three bytes.
  const std::vector<Case> cases = {
      {"Reload all", 80, "Reload all"},  // fits exactly
      {"Reload all", 79, "Reload…"},     // no blank before the "…"
      {"Reload all", 40, "Re…"},
      {"Reload all", 30, "…"},
      {"Reload all", 20, ""},  // not even "…"
      {"日本語", 60, "日…"},   // whole characters only
  };
  for (const Case& c : cases) {
    const E t = E::text(c.text).single_line();
    const auto l = E::row({t}).layout({0, 0, c.width, 100}, fake_measure);
    EXPECT_EQ(t.shown_in(c.width, fake_measure), c.shown) << c.text << " in " << c.width;
    EXPECT_FLOAT_EQ(l.children.at(0).rect.height, 16) << c.text << " in " << c.width;
  }
  // A text that may wrap takes more lines in the same width instead.
  const auto wrapped =
      E::column({E::text("Reload all")}).width(Fill).layout({0, 0, 50, 100}, fake_measure);
  EXPECT_FLOAT_EQ(wrapped.children.at(0).rect.height, 32);
}

// A row too narrow for its children: those that give way go first, the
// highest rank first, narrowing to their minimum when that is enough and
// else left out; then what wraps narrows; then every shrinking child in
// proportion, none below a width that still shows a label; stated widths
// hold. Children: "state" (stays), "name" (rank 1, down to 40), "count"
// (rank 2, left out whole) and "credit" (rank 3), 10 apart.
TEST(Layout, ChildrenGiveWayByRankInANarrowRow) {
  const E row =
      E::row({E::text("state").single_line(),                                              // 40
              E::text("name of it").single_line().gives_way(1, 40),                        // 80
              E::text("12").single_line().gives_way(2),                                    // 16
              E::space(Fill, Shrink), E::text("credit text").single_line().gives_way(3)})  // 88
          .spacing(10);
  struct Case {
    float width;
    std::vector<float> widths;  // of state, name, count, credit; -1: left out
  };
  // Natural: 40 + 80 + 16 + 88 and four gaps (the filler's included) = 264.
  const std::vector<Case> cases = {
      {300, {40, 80, 16, 88}}, {264, {40, 80, 16, 88}},
      {200, {40, 80, 16, -1}},  // the credit goes, with its gap
      {130, {40, 70, -1, -1}},  // then the count; the name narrows
      {100, {40, 40, -1, -1}},  // the name at its minimum
      {90, {40, -1, -1, -1}},   // then it goes too
      {20, {10, -1, -1, -1}},   // what stays is clamped to the row
  };
  for (const Case& c : cases) {
    const auto l = row.layout({0, 0, c.width, 40}, fake_measure);
    const std::size_t at[] = {0, 1, 2, 4};
    for (std::size_t k = 0; k < 4; ++k) {
      const auto& child = l.children.at(at[k]);
      if (c.widths[k] < 0) {
        EXPECT_TRUE(child.dropped) << c.width << " child " << at[k];
        continue;
      }
      EXPECT_FALSE(child.dropped) << c.width << " child " << at[k];
      EXPECT_FLOAT_EQ(child.rect.width, c.widths[k]) << c.width << " child " << at[k];
      EXPECT_LE(child.rect.x + child.rect.width, c.width + 0.01f) << c.width;
    }
  }
}

// Without ranks a row too narrow squeezes its shrinking children rather than
// leaving the last with nothing: a sentence first (it wraps), then labels
// in proportion down to 40 px; a stated width holds.
TEST(Layout, ANarrowRowSqueezesEveryLabelAndTheSentenceFirst) {
  const E row = E::row({E::text("one two three four five"),  // 184, wraps
                        E::text("Dismiss").single_line(),    // 56
                        E::space(Fixed(30), Fixed(10)), E::text("Close all").single_line()})  // 72
                    .spacing(0);
  struct Case {
    float width;
    std::vector<float> widths;
  };
  const std::vector<Case> cases = {
      {342, {184, 56, 30, 72}},
      {278, {120, 56, 30, 72}},      // the sentence down to 120: it wraps
      {250, {102.5, 52.5, 30, 65}},  // then all, in proportion to their room
      {150, {40, 40, 30, 40}},       // none below 40
  };
  for (const Case& c : cases) {
    const auto l = row.layout({0, 0, c.width, 200}, fake_measure);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(l.children.at(k).rect.width, c.widths[k], 0.5f) << c.width << " child " << k;
    }
  }
}

// A body that keeps a minimum width beside columns that give way: the side
// panel (300, never narrower) goes whole, the studio (400) narrows to 280
// and then goes; the studio, outermost, before the panel. Above the
// minimums nothing changes. The body's minimum reaches the outer row
// through the row and the container around it.
TEST(Layout, ColumnsGiveWayBeforeTheBodyGoesUnderItsMinimum) {
  const E row = E::row({E::container(E::row({E::space(Fixed(300), Fill).gives_way(1),
                                             E::space(Fill, Fill).min_width(180)})),
                        E::space(Fixed(400), Fill).gives_way(1, 280)});
  struct Case {
    float width;
    float panel, body, studio;  // -1: left out
  };
  for (const Case& c : {Case{1200, 300, 500, 400}, Case{880, 300, 180, 400},
                        Case{780, 300, 180, 300}, Case{760, 300, 180, 280}, Case{680, 300, 380, -1},
                        Case{480, 300, 180, -1}, Case{479, -1, 479, -1}, Case{100, -1, 100, -1}}) {
    const auto l = row.layout({0, 0, c.width, 50}, fake_measure);
    const auto& inner = l.children.at(0).children.at(0).children;
    const auto& studio = l.children.at(1);
    EXPECT_EQ(inner.at(0).dropped, c.panel < 0) << c.width;
    if (c.panel >= 0) {
      EXPECT_FLOAT_EQ(inner.at(0).rect.width, c.panel) << c.width;
    }
    EXPECT_FLOAT_EQ(inner.at(1).rect.width, c.body) << c.width;
    EXPECT_EQ(studio.dropped, c.studio < 0) << c.width;
    if (c.studio >= 0) {
      EXPECT_FLOAT_EQ(studio.rect.width, c.studio) << c.width;
    }
  }
}

// A column that stays (it holds the keys) keeps its width, before a
// minimum beside it, and counts in what the row around keeps: the studio
// further out goes first.
TEST(Layout, AColumnThatStaysComesBeforeAMinimum) {
  const auto row = [](float body_min) {
    return E::row({E::container(E::row(
                       {E::space(Fixed(270), Fill), E::space(Fill, Fill).min_width(body_min)})),
                   E::space(Fixed(400), Fill).gives_way(1, 280)});
  };
  struct Case {
    float body_min, width;
    float panel, body, studio;  // -1: left out
  };
  for (const Case& c : {Case{150, 1000, 270, 330, 400}, Case{150, 700, 270, 150, 280},
                        Case{150, 480, 270, 210, -1}, Case{420, 480, 270, 210, -1}}) {
    const auto l = row(c.body_min).layout({0, 0, c.width, 50}, fake_measure);
    const auto& inner = l.children.at(0).children.at(0).children;
    EXPECT_FLOAT_EQ(inner.at(0).rect.width, c.panel) << c.width;
    EXPECT_FLOAT_EQ(inner.at(1).rect.width, c.body) << c.width;
    EXPECT_EQ(l.children.at(1).dropped, c.studio < 0) << c.width;
    if (c.studio >= 0) {
      EXPECT_FLOAT_EQ(l.children.at(1).rect.width, c.studio) << c.width;
    }
  }
}

// Fill children share by portion, but none below its minimum: the others
// share what that leaves, and the row never overflows.
TEST(Layout, PortionsYieldToAMinimum) {
  const E row = E::row({E::space(FillPortion(5), Fill).min_width(100),
                        E::space(FillPortion(4), Fill).min_width(300)})
                    .width(Fill);
  struct Case {
    float width, first, second;
  };
  for (const Case& c : {Case{900, 500, 400}, Case{600, 300, 300}, Case{400, 100, 300},
                        Case{350, 100, 250}, Case{50, 50, 0}}) {
    const auto l = row.layout({0, 0, c.width, 10}, fake_measure);
    EXPECT_FLOAT_EQ(l.children.at(0).rect.width, c.first) << c.width;
    EXPECT_FLOAT_EQ(l.children.at(1).rect.width, c.second) << c.width;
  }
}

// A table with a minimum width in a scroller narrower than it is laid out
// at its minimum and scrolls sideways; the scroller, tall as its content,
// makes room for its bar under it. Wide enough, the table fills it.
TEST(Layout, AScrollerScrollsWhatHasAMinimumRatherThanSqueezeIt) {
  const auto table = [] {
    return E::scrollable(
               "t",
               E::column({E::row({E::text("file").width(Fill), E::text("A").width(Fixed(110)),
                                  E::text("B").width(Fixed(110))})})
                   .width(Fill)
                   .min_width(320),
               ScrollAxis::Both)
        .scrollbar_width(6)
        .width(Fill);
  };
  const auto narrow = E::column({table()}).layout({0, 0, 170, 200}, fake_measure);
  const auto& scroller = narrow.children.at(0);
  EXPECT_FLOAT_EQ(scroller.rect.width, 170);
  EXPECT_FLOAT_EQ(scroller.rect.height, 16 + 6);
  const auto& content = scroller.children.at(0);
  EXPECT_FLOAT_EQ(content.rect.width, 320);
  EXPECT_FLOAT_EQ(content.children.at(0).children.at(0).rect.width, 100);  // "file"

  const auto wide = E::column({table()}).layout({0, 0, 500, 200}, fake_measure);
  EXPECT_FLOAT_EQ(wide.children.at(0).rect.height, 16);
  EXPECT_FLOAT_EQ(wide.children.at(0).children.at(0).rect.width, 500);
}

TEST(Headless, ClickingAButtonEmitsItsMessage) {
  Headless h({400, 300});
  const E view = E::column({
                               E::button("first", Msg{1}).width(Fixed(100)).height(Fixed(30)),
                               E::button("second", Msg{std::string("two")}).width(Fixed(100)),
                               E::button("inert", std::nullopt),
                           })
                     .spacing(10)
                     .padding(20);
  E::Layout l;
  EXPECT_TRUE(h.frame(view, &l).empty());
  const Rect second = l.children[1].rect;
  EXPECT_EQ(second.y, 60);

  auto got = h.click(view, 50, 30);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::get<int>(got[0]), 1);

  got = h.click(view, second.x + 5, second.y + 5);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::get<std::string>(got[0]), "two");

  const Rect inert = l.children[2].rect;
  EXPECT_TRUE(h.click(view, inert.x + 2, inert.y + 2).empty());
  EXPECT_TRUE(h.click(view, 390, 290).empty());  // nothing there
}

TEST(Headless, PressAndReleaseOnDifferentButtonsIsNoClick) {
  Headless h({400, 300});
  const E view =
      E::row({E::button("a", Msg{1}).width(Fixed(100)), E::button("b", Msg{2}).width(Fixed(100))});
  h.mouse_move(10, 10);
  EXPECT_TRUE(h.frame(view).empty());
  h.mouse_button(0, true);
  EXPECT_TRUE(h.frame(view).empty());
  h.mouse_move(150, 10);
  EXPECT_TRUE(h.frame(view).empty());
  h.mouse_button(0, false);
  EXPECT_TRUE(h.frame(view).empty());
}

// A button with a double-click message acts on each press; the second press
// of a quick pair sends the double click right after the press. Presses far
// apart in time are two single clicks.
TEST(Headless, DoubleClickFollowsThePressOfTheSecondClick) {
  Headless h({400, 300});
  const E view = E::column({E::button("row", Msg{1}).on_double_click(Msg{2}).width(Fixed(200)),
                            E::button("plain", Msg{3}).width(Fixed(200))});
  E::Layout l;
  h.frame(view, &l);
  const Rect row = l.children[0].rect;
  h.mouse_move(row.x + 5, row.y + 5);
  h.frame(view);
  auto press = [&] {
    h.mouse_button(0, true);
    auto got = h.frame(view);
    h.mouse_button(0, false);
    for (auto& m : h.frame(view)) got.push_back(std::move(m));
    return got;
  };
  EXPECT_EQ(press(), (std::vector<Msg>{Msg{1}}));
  EXPECT_EQ(press(), (std::vector<Msg>{Msg{1}, Msg{2}}));

  for (int i = 0; i < 60; ++i) h.frame(view);  // a second passes
  EXPECT_EQ(press(), (std::vector<Msg>{Msg{1}}));

  // A plain button still clicks on release, and only once per click.
  const Rect plain = l.children[1].rect;
  EXPECT_EQ(h.click(view, plain.x + 5, plain.y + 5), (std::vector<Msg>{Msg{3}}));
  EXPECT_EQ(h.click(view, plain.x + 5, plain.y + 5), (std::vector<Msg>{Msg{3}}));
}

TEST(Headless, CanvasDrawsIntoItsRectAndEmits) {
  Headless h({400, 300});
  Rect seen;
  const E view = E::column({E::space(Fill, Fixed(100)),
                            E::canvas(Fill, Fill,
                                      [&](const Rect& r, std::vector<Msg>& out) {
                                        seen = r;
                                        out.emplace_back(std::in_place_type<int>, 7);
                                      })})
                     .width(Fill)
                     .height(Fill);
  const auto got = h.frame(view);
  EXPECT_EQ(seen, (Rect{0, 100, 400, 200}));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::get<int>(got[0]), 7);
}

TEST(Headless, KeysReachTheToolkit) {
  Headless h;
  const E view = E::text("k");
  h.key(NamedKey::Enter, true, Modifiers{.ctrl = true});
  h.frame(view);
  EXPECT_TRUE(h.key_down(NamedKey::Enter));
  EXPECT_FALSE(h.key_down(NamedKey::Tab));
  h.key(NamedKey::Enter, false);
  h.frame(view);
  EXPECT_FALSE(h.key_down(NamedKey::Enter));
  EXPECT_FALSE(h.text_input_active());
}

TEST(Headless, RealTextMeasurement) {
  Headless h;
  const E t = E::text("Brisklane");
  const auto l = t.layout({0, 0, 1000, 100});
  EXPECT_GT(l.rect.width, 40);
  EXPECT_GT(l.rect.height, 10);
  const auto bigger = E::text("Brisklane").size(32).layout({0, 0, 1000, 100});
  EXPECT_GT(bigger.rect.width, l.rect.width * 1.8f);
}

}  // namespace
}  // namespace brisklane::ui
