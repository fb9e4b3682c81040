/*
 * Tests how paint_terminal turns a grid of terminal cells into a list of coloured quads. Grid
 * holds the cells, prompt marks and combining text and passes them on through get(), while
 * FakeGlyphs stands in for the font and records what is looked up. Text and solid rectangles land
 * in one DrawList and are told apart by the sign of u0, then checked by position, order and
 * colour. In these tests the first rectangle is the background of the whole area, and the cells
 * start 10 pixels in from the left and the top.
 */
#include "ui/cell_painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace brisklane::ui {
namespace {

// Glyphs identified by their code point in u0; the white texel at u0 = -1.
class FakeGlyphs final : public GlyphSource {
 public:
  // Returns the same 5 × 10 box for every character, so expected positions depend on the cell
  // alone. The two vectors keep the lookups in call order.
  Glyph glyph(char32_t cp, FontStyle style, float, bool) override {
    looked_up.push_back(cp);
    styles.push_back(style);
    Glyph g;
    g.width = 5;
    g.height = 10;
    g.top = 10;
    g.advance = 8;
    if (cp == 0x301) {  // as fonts draw a combining acute: no advance, back over the base
      g.advance = 0;
      g.left = -7;
    }
    // A float holds every integer up to 2^24 exactly, so no code point is altered on its way
    // through u0.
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
  std::vector<char32_t> looked_up;
  std::vector<FontStyle> styles;
};

constexpr Rgb8 kBg{0, 0, 0};
constexpr Rgb8 kFg{200, 200, 200};

// Changes to the vectors belong before get(), which hands their current contents to view. The
// tests call it in the paint call itself.
struct Grid {
  std::vector<RenderCell> cells;
  std::vector<PaintMarkRow> marks;
  std::vector<CellMarks> combining;
  PaintGrid view;
  Grid(std::uint32_t cols, std::uint32_t lines) : cells(cols * lines) {
    // Cells start with the terminal's own background, so an untouched cell adds no rectangle.
    for (auto& c : cells) c.fg = kFg, c.bg = kBg;
    view.columns = cols;
    view.lines = lines;
    view.background = kBg;
    view.cursor_color = {255, 255, 0};
  }
  // Nothing stops at the end of a row: text longer than the row runs on into the next one.
  void text(std::uint32_t row, std::uint32_t col, std::u32string_view s) {
    for (char32_t c : s) cells[col++ + row * view.columns].ch = c;
  }
  // The cell is an index into the whole grid, not a column, and the text is UTF-8. The flag and
  // the entry are set together so that they agree.
  void add_marks(std::uint32_t cell, std::string text) {
    cells[cell].has_marks = true;
    combining.push_back({cell, std::move(text)});
  }
  PaintGrid& get() {
    view.cells = cells;
    view.combining = combining;
    view.marks = marks;
    return view;
  }
};

// Keeps the drawing order, which the tests rely on when they index the result.
std::vector<DrawQuad> glyph_quads(const DrawList& l) {
  std::vector<DrawQuad> out;
  for (const auto& q : l.quads)
    if (q.uv.u0 >= 0) out.push_back(q);
  return out;
}
std::vector<DrawQuad> rect_quads(const DrawList& l) {
  std::vector<DrawQuad> out;
  for (const auto& q : l.quads)
    if (q.uv.u0 < 0) out.push_back(q);
  return out;
}

const CellMetrics kMetrics{14, 8.4f, 18};

TEST(CellPainter, EveryGlyphSitsAtItsOwnCellWithFractionalWidths) {
  Grid g(80, 1);
  g.text(0, 0, std::u32string(80, U'x'));
  // A single cell of another colour in the middle shows that the colour is taken per cell and
  // returns to the default at column 41.
  g.cells[40].fg = {255, 0, 0};
  FakeGlyphs glyphs;
  DrawList list;
  paint_terminal(list, glyphs, g.get(), kMetrics, 700, 40, true);
  const auto quads = glyph_quads(list);
  ASSERT_EQ(quads.size(), 80u);
  // Column 79 starts at 10 + 79 × 8.4 = 673.6 and so at pixel 674. Adding up the font's advance of
  // 8 would end at 642.
  for (std::size_t c = 0; c < 80; ++c) {
    // Placed on whole pixels from the cell's own x, never an accumulated advance.
    EXPECT_EQ(quads[c].x0, std::round(10 + static_cast<float>(c) * 8.4f)) << c;
  }
  EXPECT_EQ(quads[40].color, pack_color(Rgb8{255, 0, 0}));
  EXPECT_EQ(quads[41].color, pack_color(kFg));
  // One background rectangle: the terminal background is not drawn per cell.
  EXPECT_EQ(rect_quads(list).size(), 1u);
}

TEST(CellPainter, BackgroundRunsSkipTheTerminalBackground) {
  Grid g(10, 1);
  // Two runs that touch: columns 2 to 4 and 5 to 6 span x 30 to 60 and 60 to 80. The change of
  // colour has to end the first run.
  for (int c = 2; c < 5; ++c) g.cells[c].bg = {0, 0, 128};
  for (int c = 5; c < 7; ++c) g.cells[c].bg = {0, 128, 0};
  FakeGlyphs glyphs;
  DrawList list;
  paint_terminal(list, glyphs, g.get(), {14, 10, 20}, 120, 40, true);
  const auto rects = rect_quads(list);
  ASSERT_EQ(rects.size(), 3u);  // the whole area, then two runs
  EXPECT_FLOAT_EQ(rects[1].x0, 30);
  EXPECT_FLOAT_EQ(rects[1].x1, 60);
  EXPECT_FLOAT_EQ(rects[2].x0, 60);
  EXPECT_FLOAT_EQ(rects[2].x1, 80);
  // Blank cells never reach the glyph source, even when they have a background.
  EXPECT_TRUE(glyphs.looked_up.empty());
}

TEST(CellPainter, SpacesDrawOnlyWithCombiningMarks) {
  Grid g(3, 1);
  g.add_marks(1, "\xCC\x81");  // U+0301
  FakeGlyphs glyphs;
  DrawList list;
  paint_terminal(list, glyphs, g.get(), kMetrics, 100, 40, true);
  // The mark is looked up, the space beneath it is not.
  EXPECT_EQ(glyphs.looked_up, std::vector<char32_t>{0x301});
  ASSERT_EQ(glyph_quads(list).size(), 1u);
  // Centred on its own cell (x 18.4 to 26.8), not pulled back over the one before.
  EXPECT_EQ(glyph_quads(list)[0].x0, std::round(10 + 8.4f + (8.4f - 5) / 2));
  // The centred start is 18.4 + 1.7 = 20.1, which rounds to 20. The glyph's own left offset of -7
  // would have put it at 11.4, in the cell before.
  EXPECT_EQ(glyph_quads(list)[0].x1, glyph_quads(list)[0].x0 + 5);
}

TEST(CellPainter, MalformedZeroWidthTextDrawsReplacements) {
  Grid g(1, 1);
  g.cells[0].ch = U'e';
  // The first byte of a two-byte UTF-8 sequence with nothing after it. It must become U+FFFD,
  // while the base letter is still drawn.
  g.add_marks(0, "\xCC");
  FakeGlyphs glyphs;
  DrawList list;
  paint_terminal(list, glyphs, g.get(), kMetrics, 100, 40, true);
  EXPECT_EQ(glyphs.looked_up, (std::vector<char32_t>{U'e', 0xFFFD}));
}

TEST(CellPainter, LineDrawingIsRectanglesNotGlyphs) {
  Grid g(2, 1);
  g.text(0, 0, U"\u253C\u2592");
  // Gives the shaded cell a background of its own, so the shade has something other than the
  // terminal background to blend over.
  g.cells[1].bg = {0, 0, 200};
  FakeGlyphs glyphs;
  DrawList list;
  paint_terminal(list, glyphs, g.get(), {14, 9, 18}, 100, 40, true);
  EXPECT_TRUE(glyphs.looked_up.empty());
  const auto rects = rect_quads(list);
  // Area, the shade's background, the cross's strokes, the shade.
  ASSERT_GE(rects.size(), 4u);
  for (const auto& r : rects) {
    EXPECT_EQ(r.x0, std::round(r.x0));
    EXPECT_EQ(r.y1, std::round(r.y1));
  }
  const DrawQuad& shade = rects.back();
  // The top byte is alpha: 0.5 × 255 = 127.5, rounded to 128. The lower three bytes keep the plain
  // text colour.
  EXPECT_EQ(shade.color >> 24, 128u);  // half-transparent over the cell background
  EXPECT_EQ(shade.color & 0xFFFFFFu, pack_color(kFg) & 0xFFFFFFu);
}

TEST(CellPainter, Decorations) {
  Grid g(2, 1);
  g.text(0, 0, U"ab");
  g.cells[0].underline = true;
  g.cells[1].strikeout = true;
  FakeGlyphs glyphs;
  DrawList list;
  paint_terminal(list, glyphs, g.get(), {14, 10, 20}, 100, 40, true);
  const auto rects = rect_quads(list);
  ASSERT_EQ(rects.size(), 3u);
  // The underline starts 2 pixels above the bottom of the 20-pixel cell, at y 28, and the
  // strikeout at half its height, at y 20.
  EXPECT_FLOAT_EQ(rects[1].y0, 10 + 20 - 2);
  EXPECT_FLOAT_EQ(rects[1].x1 - rects[1].x0, 10);
  EXPECT_FLOAT_EQ(rects[2].y0, 10 + 10);
  EXPECT_FLOAT_EQ(rects[2].x0, 20);
}

struct CursorCase {
  const char* name;
  PaintCursor shape;
  bool focused;
  bool wide;
  // In drawing order, since the test compares them index by index.
  std::vector<Rect> expected;  // the cursor's rectangles
  // A filled block hides the letter, so the letter is drawn a second time on top of it, in the
  // background colour.
  bool letter_in_background;
};

TEST(CellPainter, CursorShapes) {
  // Column 1 begins at x = 10 + 10 = 20. The far sides of an outline lie one pixel inside the
  // cell: the bottom at 10 + 20 - 1 = 29, the right at 29, or at 39 for a wide character.
  const std::vector<CursorCase> cases = {
      {"focused block", PaintCursor::Block, true, false, {{20, 10, 10, 20}}, true},
      {"focused block on wide", PaintCursor::Block, true, true, {{20, 10, 20, 20}}, true},
      {"underline", PaintCursor::Underline, true, false, {{20, 28, 10, 2}}, false},
      {"beam", PaintCursor::Beam, true, false, {{20, 10, 2, 20}}, false},
      {"unfocused block is an outline",
       PaintCursor::Block,
       false,
       false,
       {{20, 10, 10, 1}, {20, 29, 10, 1}, {20, 10, 1, 20}, {29, 10, 1, 20}},
       false},
      {"hollow",
       PaintCursor::HollowBlock,
       true,
       true,
       {{20, 10, 20, 1}, {20, 29, 20, 1}, {20, 10, 1, 20}, {39, 10, 1, 20}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g(4, 1);
    g.text(0, 1, U"a");
    // A wide character takes two cells: the first carries the letter, the second is marked as its
    // spacer.
    if (c.wide) g.cells[1].wide = true, g.cells[2].wide_spacer = true;
    g.view.cursor_column = 1;
    g.view.cursor_shape = c.shape;
    FakeGlyphs glyphs;
    DrawList list;
    paint_terminal(list, glyphs, g.get(), {14, 10, 20}, 100, 40, c.focused);
    auto rects = rect_quads(list);
    rects.erase(rects.begin());  // the area
    ASSERT_EQ(rects.size(), c.expected.size());
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const Rect& e = c.expected[i];
      EXPECT_FLOAT_EQ(rects[i].x0, e.x);
      EXPECT_FLOAT_EQ(rects[i].y0, e.y);
      EXPECT_FLOAT_EQ(rects[i].x1 - rects[i].x0, e.width);
      EXPECT_FLOAT_EQ(rects[i].y1 - rects[i].y0, e.height);
      EXPECT_EQ(rects[i].color, pack_color(Rgb8{255, 255, 0}));
    }
    const auto letters = glyph_quads(list);
    ASSERT_EQ(letters.size(), c.letter_in_background ? 2u : 1u);
    if (c.letter_in_background) {
      EXPECT_EQ(letters.back().color, pack_color(kBg));
    }
  }
}

TEST(CellPainter, HiddenOrOutOfViewCursorDrawsNothing) {
  Grid g(4, 2);
  // With two lines the valid rows are 0 and 1, so this is the first row out of view.
  g.view.cursor_row = 2;
  g.view.cursor_shape = PaintCursor::Block;
  FakeGlyphs glyphs;
  DrawList list;
  paint_terminal(list, glyphs, g.get(), kMetrics, 100, 60, true);
  EXPECT_EQ(list.quads.size(), 1u);
}

TEST(CellPainter, PromptMarksInTheGutter) {
  Grid g(4, 3);
  // Row 9 does not exist in a grid of three lines.
  g.marks = {{0, PaintMark::Plain}, {2, PaintMark::Failed}, {9, PaintMark::Succeeded}};
  FakeGlyphs glyphs;
  DrawList list;
  MarkColors colors;
  paint_terminal(list, glyphs, g.get(), {14, 10, 20}, 100, 80, true, colors);
  const auto rects = rect_quads(list);
  ASSERT_EQ(rects.size(), 3u);  // the mark past the last line is left out
  EXPECT_FLOAT_EQ(rects[2].x0, 3);
  EXPECT_FLOAT_EQ(rects[2].x1, 6);
  // The mark is 2 pixels shorter than its row at the top and at the bottom, so 20 becomes 16. It
  // lies at x 3 to 6, in the margin left of the text.
  EXPECT_FLOAT_EQ(rects[2].y0, 10 + 2 * 20 + 2);
  EXPECT_FLOAT_EQ(rects[2].y1 - rects[2].y0, 16);
  EXPECT_EQ(rects[2].color, pack_color(colors.failed));
}

TEST(CellPainter, ShortCellListDrawsOnlyTheBackground) {
  Grid g(4, 2);
  // The grid still claims 4 × 2 = 8 cells, so an index worked out from columns and lines would run
  // past these three.
  g.cells.resize(3);
  FakeGlyphs glyphs;
  DrawList list;
  paint_terminal(list, glyphs, g.get(), kMetrics, 100, 60, true);
  EXPECT_EQ(list.quads.size(), 1u);
}

TEST(CellPainter, BoldAndItalicPickTheFace) {
  Grid g(2, 1);
  g.text(0, 0, U"ab");
  g.cells[0].bold = true;
  // Both flags together select a face of their own rather than one flag winning.
  g.cells[1].bold = g.cells[1].italic = true;
  FakeGlyphs glyphs;
  DrawList list;
  paint_terminal(list, glyphs, g.get(), kMetrics, 100, 60, true);
  EXPECT_EQ(glyphs.styles, (std::vector<FontStyle>{FontStyle::Bold, FontStyle::BoldItalic}));
}

}  // namespace
}  // namespace brisklane::ui
