/*
 * Tests the code viewer in three stages: the layout arithmetic, the quads that paint_code_view
 * draws, and the actions that code_view_update returns for input. Lines supplies the text and its
 * colour spans, and FakeGlyphs writes the code point into u0 so that drawn text can be read back
 * from the quads. Harness keeps one CodeViewState across events, so a press, the moves after it
 * and the release act as one drag, and each drag must be released before the next begins.
 */
#include "ui/code_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace brisklane::ui {
namespace {

class FakeGlyphs final : public GlyphSource {
 public:
  Glyph glyph(char32_t cp, FontStyle style, float, bool) override {
    // Recorded per lookup, line numbers included, so indexes into styles count those digits too.
    styles.push_back(style);
    Glyph g;
    g.width = 5;
    g.height = 10;
    g.top = 10;
    g.advance = 8;
    g.uv = {static_cast<float>(cp), 0, 0, 0};
    return g;
  }
  FontMetrics metrics(float size) override {
    FontMetrics m;
    m.size = size;
    m.ascender = 12;
    m.descender = 4;
    m.advance = 8;
    return m;
  }
  UvRect white() override { return {-1, -1, -1, -1}; }
  std::vector<FontStyle> styles;
};

// Owns the strings, and display returns views into them, so the object must outlive whatever reads
// it. Lines beyond the end of spans_ report that they have none.
class Lines final : public CodeLines {
 public:
  explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::uint64_t count() const override { return lines_.size(); }
  std::string_view display(std::uint64_t i) const override { return lines_[i]; }
  bool has_spans(std::uint64_t i) const override { return i < spans_.size(); }
  // Indexes without a check, so has_spans must have returned true for this line.
  std::span<const CodeSpan> spans(std::uint64_t i) const override { return spans_[i]; }
  std::vector<std::vector<CodeSpan>> spans_;

 private:
  std::vector<std::string> lines_;
};

Lines numbered(std::size_t n) {
  std::vector<std::string> v;
  for (std::size_t i = 0; i < n; ++i) v.push_back("x" + std::to_string(i));
  return Lines(std::move(v));
}

// Solid rectangles of one colour, as (x, y, w, h).
std::vector<Rect> rects_of(const DrawList& l, Color c) {
  std::vector<Rect> out;
  // The packed colour includes alpha, so two strengths of the same colour are counted apart.
  for (const DrawQuad& q : l.quads)
    if (q.uv.u0 == -1 && q.color == pack_color(c))
      out.push_back({q.x0, q.y0, q.x1 - q.x0, q.y1 - q.y0});
  return out;
}

// Text glyphs (code points) in drawing order.
std::u32string glyphs_of(const DrawList& l) {
  std::u32string out;
  for (const DrawQuad& q : l.quads)
    if (q.uv.u0 >= 0) out.push_back(static_cast<char32_t>(q.uv.u0));
  return out;
}

TEST(CodeGeometry, FollowsTheFontSizeAndLineCount) {
  // Four digits of 8.4 make 33.6, and 20 more pixels give the gutter of 53.6. The text ends 84
  // pixels, the width of the minimap, before the right edge.
  const CodeGeometry g = code_geometry(1200, 14, 1234);
  EXPECT_EQ(g.line_height, 19);
  EXPECT_FLOAT_EQ(g.advance, 8.4f);
  EXPECT_NEAR(g.gutter, 53.6f, 1e-4);
  EXPECT_NEAR(g.numbers_end, 41.6f, 1e-4);
  EXPECT_NEAR(g.separator, 47.6f, 1e-4);
  EXPECT_EQ(g.text_right, 1116);
  EXPECT_EQ(code_rows_fit(600, 14), 30u);
  // A height below one line still yields one row.
  EXPECT_EQ(code_rows_fit(10, 14), 1u);
  // An empty document reserves one digit, as nine lines do, so the gutter has the same width for
  // both.
  EXPECT_EQ(code_geometry(1200, 14, 0).gutter, code_geometry(1200, 14, 9).gutter);

  // Narrower than the minimap: no text width, still one column.
  const CodeGeometry narrow = code_geometry(60, 14, 5);
  EXPECT_EQ(narrow.text_right, 0);
  EXPECT_EQ(narrow.visible_columns, 1u);
}

TEST(CodeGeometry, MinimapWindowAndBox) {
  // At 2 pixels a line, 600 pixels show 300 lines. The middle of the view is 4985 + 15 = 5000, so
  // the window starts 150 earlier, at 4850, and the box at (4985 - 4850) × 2 = 270.
  EXPECT_EQ(minimap_first_line(600, 10'000, 4'985, 30), 4'850u);
  EXPECT_EQ(minimap_box(600, 10'000, 4'985, 30), (std::pair<float, float>{270, 60}));
  // Shorter than the minimap's capacity: from line 0, box at T × 2.
  EXPECT_EQ(minimap_first_line(600, 100, 40, 30), 0u);
  EXPECT_EQ(minimap_box(600, 100, 40, 30).first, 80);
  // With a single line the box is 4 pixels high, not the 60 that 30 rows would take.
  EXPECT_EQ(minimap_box(600, 1, 0, 30).second, 4);
  EXPECT_EQ(minimap_line_at(600, 50, 100, 0, 30), 25u);
  EXPECT_EQ(minimap_line_at(600, 500, 100, 0, 30), 99u);
  EXPECT_EQ(minimap_line_at(600, -10, 100, 0, 30), 0u);
}

TEST(PaintCodeView, ShadesSelectionOverHitsAndCurrentHit) {
  Lines lines = numbered(1234);
  const std::vector<std::uint64_t> hits = {2, 5, 7};
  CodeView v;
  v.lines = &lines;
  // The ends are given in reverse, as after dragging upwards, and must be put in order.
  v.selection = std::pair<std::uint64_t, std::uint64_t>{9, 4};
  v.hits = hits;
  v.current_hit = 2;
  FakeGlyphs glyphs;
  DrawList out;
  paint_code_view(out, glyphs, v, 1200, 600);

  const std::vector<Rect> selected = rects_of(out, v.colors.selection);
  ASSERT_EQ(selected.size(), 6u);  // lines 4..9, hit 5 and 7 shown as selected
  EXPECT_EQ(selected.front().y, 4 * 19 + 8);
  EXPECT_EQ(selected.front().width, 1116);
  Color current = v.colors.yellow, other = v.colors.yellow;
  current.a = 0.3f;
  other.a = 0.14f;
  ASSERT_EQ(rects_of(out, current).size(), 1u);
  EXPECT_EQ(rects_of(out, current)[0].y, 2 * 19 + 8);
  // The other hits, 5 and 7, are inside the selection, whose shade replaces theirs.
  EXPECT_TRUE(rects_of(out, other).empty());

  const std::vector<Rect> borders = rects_of(out, v.colors.border);
  // The two vertical lines stand at the gutter's separator and at the left edge of the minimap,
  // the positions code_geometry gives for 1234 lines.
  ASSERT_EQ(borders.size(), 2u);
  EXPECT_NEAR(borders[0].x, 47.6f, 1e-4);
  EXPECT_EQ(borders[1].x, 1116);
}

TEST(PaintCodeView, DrawsVisibleRowsCutAtTheVisibleColumnsAndSkipsBadSpans) {
  Lines lines({"    ", "abcdefghijklmnopqrstuvwxyz", "int x;"});
  // The second span of the last line starts inside the first one and ends past the text, so it
  // must be skipped.
  lines.spans_ = {{}, {{0, 26, 4, true, false}}, {{0, 3, 4, false, false}, {2, 9, 1}}};
  CodeView v;
  v.lines = &lines;
  FakeGlyphs glyphs;
  DrawList out;
  // The minimap, the gutter (28.4), 8 and just over 10 columns of 8.4.
  paint_code_view(out, glyphs, v, 84 + 28.4f + 8 + 84.5f, 600);
  // The first line holds only spaces, so its number alone appears. The second is cut to the ten
  // columns that fit. In the third, the text after "int" has no usable span and is not drawn.
  EXPECT_EQ(glyphs_of(out),
            U"1"
            U"2abcdefghij"
            U"3int");
  // Lookups 0 and 1 are the digits 1 and 2, so index 2 is the bold "a".
  EXPECT_EQ(glyphs.styles[2], FontStyle::Bold);

  DrawList none;
  paint_code_view(none, glyphs, v, 0.5f, 600);
  EXPECT_TRUE(none.quads.empty());
}

struct Harness {
  Lines lines = numbered(100);
  CodeView view;
  CodeViewState state;
  // An origin away from zero makes a forgotten conversion to widget coordinates show up.
  Rect bounds{100, 50, 800, 600};
  Harness() {
    view.lines = &lines;
    view.top_line = 10;
    // Matches what fits into a height of 600, so a first redraw has no change to report.
    view.visible_rows = 30;
  }
  // Takes positions relative to the widget, so a negative x lies outside it. The output is new for
  // each event, while state carries over.
  std::optional<CodeViewAction> send(CanvasInput::Kind kind, float x, float y, float wheel = 0,
                                     bool pixels = false, bool* captured = nullptr) {
    CanvasInput in{kind};
    in.pointer = Point{bounds.x + x, bounds.y + y};
    in.wheel_delta = wheel;
    in.wheel_in_pixels = pixels;
    CodeViewOutput out;
    code_view_update(view, state, bounds, in, out);
    if (captured) *captured = out.captured;
    return out.action;
  }
};

TEST(CodeViewInput, WheelPressAndDrag) {
  using K = CanvasInput::Kind;
  using A = CodeViewAction::Kind;
  Harness h;
  EXPECT_EQ(h.send(K::Wheel, 10, 10, 1)->rows, 3);
  // Pixel deltas add up across events: 9 gives no row yet, and 10 more reach 19, one line height.
  EXPECT_FALSE(h.send(K::Wheel, 10, 10, 9, true));
  EXPECT_EQ(h.send(K::Wheel, 10, 10, 10, true)->rows, 1);
  EXPECT_FALSE(h.send(K::Wheel, -10, 10, 1));  // outside

  auto press = h.send(K::Pressed, 10, 5);
  ASSERT_TRUE(press);
  EXPECT_EQ(press->kind, A::LinePressed);
  EXPECT_EQ(press->line, 10u);
  EXPECT_EQ(h.send(K::Moved, 10, 2)->line, 9u);     // above the top edge
  EXPECT_EQ(h.send(K::Moved, 10, 596)->line, 40u);  // below the bottom edge
  EXPECT_EQ(h.send(K::Moved, 10, 8 + 19 * 3 + 1)->line, 13u);
  bool captured = false;
  EXPECT_FALSE(h.send(K::Released, 10, 10, 0, false, &captured));
  EXPECT_TRUE(captured);
  EXPECT_FALSE(h.send(K::Moved, 10, 300));  // no drag any more
  EXPECT_EQ(h.send(K::Pressed, 10, 590)->line, 40u);
  h.send(K::Released, 0, 0);
  h.view.top_line = 90;
  EXPECT_EQ(h.send(K::Pressed, 10, 590)->line, 99u);  // below the last line: the last line
  h.send(K::Released, 0, 0);
  EXPECT_FALSE(h.send(K::Pressed, 10, 700));  // outside the widget
  h.view.top_line = 10;

  // Shift extends.
  CanvasInput shift{K::ModifiersChanged};
  // The state remembers the modifier from this event, since the press that follows carries none
  // itself.
  shift.modifiers.shift = true;
  CodeViewOutput ignored;
  code_view_update(h.view, h.state, h.bounds, shift, ignored);
  EXPECT_TRUE(h.send(K::Pressed, 10, 30)->extend);
  h.send(K::Released, 0, 0);

  // The minimap: press centres, drag gives the fraction of the height.
  auto mini = h.send(K::Pressed, 800 - 84, 50);
  EXPECT_EQ(mini->kind, A::MinimapPressed);
  EXPECT_EQ(mini->line, 25u);
  // The drag goes on although the pointer has left the minimap sideways. The fraction is 150 /
  // 600, and it stops at 1 below the widget.
  EXPECT_FLOAT_EQ(h.send(K::Moved, 0, 150)->fraction, 0.25f);
  EXPECT_FLOAT_EQ(h.send(K::Moved, 0, 900)->fraction, 1.0f);
  h.send(K::Released, 0, 0);
  EXPECT_FALSE(h.state.minimap_drag || h.state.selecting);
}

TEST(CodeViewInput, RowsFitOnlyWhenTheyChangeAndZoomMovesPresses) {
  using K = CanvasInput::Kind;
  Harness h;
  EXPECT_FALSE(h.send(K::Redraw, 0, 0));  // 600 high at 14 fits 30
  h.bounds.height = 300;
  EXPECT_EQ(h.send(K::Redraw, 0, 0)->count, 14u);

  // After a zoom the same press lands on the line now drawn there, and the
  // cached picture made at the old size is no longer valid.
  h.bounds.height = 600;
  CodeViewCache cache;
  cache.key = CodeViewCache::Key{800, 600, 14};
  const float y = 8 + 19 * 6 + 2;
  EXPECT_EQ(h.send(K::Pressed, 10, y)->line, 16u);
  h.send(K::Released, 0, 0);
  h.view.font_size = 28;  // line height 38
  EXPECT_EQ(h.send(K::Pressed, 10, y)->line, 13u);
  EXPECT_FALSE(cache.valid_for({800, 600, 28}));
}

TEST(CodeViewInput, CursorOverTextAndMinimap) {
  const Rect b{0, 0, 800, 600};
  EXPECT_EQ(code_view_cursor(b, Point{10, 10}), CursorIcon::Text);
  EXPECT_EQ(code_view_cursor(b, Point{716, 10}), CursorIcon::Hand);
  // The right edge is exclusive, so x = 800 is already outside.
  EXPECT_EQ(code_view_cursor(b, Point{800, 10}), CursorIcon::Default);
  EXPECT_EQ(code_view_cursor(b, std::nullopt), CursorIcon::Default);
}

}  // namespace
}  // namespace brisklane::ui
