// The agent card's two canvases: the CPU sparkline's geometry and the
// terminal miniature's metrics, rows and picture cache.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "ui/headless.hpp"
#include "ui/sparkline.hpp"
#include "ui/terminal_preview.hpp"

namespace brisklane::ui {
namespace {

constexpr float kW = 118, kH = 20;

float y_of(float share) {
  return (kH - 1) - share * (kH - 3);
}

TEST(Sparkline, ScalePointsAndArea) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::deque<float> readings;
    float scale;
    std::vector<float> shares;  // of h − 3 above the baseline, oldest first
  };
  const std::vector<Case> cases = {
      // Not a finite number: drawn as 0 and left out of the scale.
      {{nan, 3, inf, 10}, 10, {0, 0.3f, 0, 1}},
      {{1, 2, 3}, 5, {0.2f, 0.4f, 0.6f}},
      {{10, 50}, 50, {0.2f, 1}},
      {{-4, 0}, 5, {0, 0}},
      {{-inf, nan}, 5, {0, 0}},
  };
  for (const Case& c : cases) {
    const SparklineFrame f = sparkline_frame(kW, kH, &c.readings);
    EXPECT_EQ(f.baseline, (Rect{0, kH - 1, kW, 1}));
    EXPECT_FLOAT_EQ(f.scale, c.scale);
    ASSERT_EQ(f.line.size(), c.shares.size());
    ASSERT_EQ(f.area.size(), c.shares.size() - 1);
    for (std::size_t k = 0; k < c.shares.size(); ++k) {
      EXPECT_NEAR(f.line[k].y, y_of(c.shares[k]), 1e-4) << k;
      EXPECT_TRUE(std::isfinite(f.line[k].x));
    }
    // The newest reading sits on the right edge; the area closes on the baseline.
    EXPECT_FLOAT_EQ(f.line.back().x, kW);
    EXPECT_FLOAT_EQ(f.area.back()[2].y, kH - 1);
  }
}

TEST(Sparkline, FewReadingsAndWidths) {
  const std::deque<float> one{40};
  const SparklineFrame single = sparkline_frame(kW, kH, &one);
  EXPECT_EQ(single.baseline, (Rect{0, kH - 1, kW, 1}));
  EXPECT_TRUE(single.line.empty());
  EXPECT_TRUE(sparkline_frame(kW, kH, nullptr).line.empty());
  // Nothing at all in a box under a pixel.
  EXPECT_EQ(sparkline_frame(0.5f, kH, &one).baseline.width, 0);

  std::deque<float> sixty(60, 1.0f), thirty(30, 1.0f);
  EXPECT_NEAR(sparkline_frame(kW, kH, &sixty).line.front().x, 0, 1e-3);
  EXPECT_NEAR(sparkline_frame(kW, kH, &thirty).line.front().x, kW - 29 * kW / 59, 1e-3);
}

// Cells of `text` rows (others blank), row by row.
struct Screen {
  std::vector<RenderCell> cells;
  PaintGrid grid;
  Screen(std::uint32_t columns, std::uint32_t lines, const std::vector<std::uint32_t>& text_rows,
         std::optional<std::uint32_t> cursor_row) {
    cells.resize(static_cast<std::size_t>(columns) * lines);
    for (std::uint32_t r : text_rows)
      cells[static_cast<std::size_t>(r) * columns].ch = U'a' + r % 26;
    grid.cells = cells;
    grid.columns = columns;
    grid.lines = lines;
    if (cursor_row) {
      grid.cursor_row = *cursor_row;
      grid.cursor_shape = PaintCursor::Block;
    }
  }
};

TEST(TerminalPreview, MetricsFollowTheColumns) {
  struct Case {
    std::uint32_t columns;
    float font, cell, line, raster;
    std::uint32_t rows;
  };
  const std::vector<Case> cases = {
      {80, 427.0f / 48, 0.6f * 427.0f / 48, 13, 8.5f, 10},
      {40, 9, 5.4f, 13, 9, 10},
      {200, 5, 3, 7, 5, 20},
      {0, 9, 5.4f, 13, 9, 10},  // no columns counts as one
  };
  for (const Case& c : cases) {
    const PreviewMetrics m = preview_metrics(435, 150, c.columns);
    EXPECT_NEAR(m.font_size, c.font, 1e-4) << c.columns;
    EXPECT_NEAR(m.cell_width, c.cell, 1e-4) << c.columns;
    EXPECT_FLOAT_EQ(m.line_height, c.line) << c.columns;
    EXPECT_FLOAT_EQ(m.raster_size, c.raster) << c.columns;
    EXPECT_EQ(m.visible_rows, c.rows) << c.columns;
  }
  // A box too low for a row still shows one.
  EXPECT_EQ(preview_metrics(435, 9, 80).visible_rows, 1u);
}

TEST(TerminalPreview, ShowsTheLowestScreenfulOfText) {
  struct Case {
    std::vector<std::uint32_t> text_rows;
    std::optional<std::uint32_t> cursor;
    std::uint32_t last_used, first;
  };
  const std::vector<Case> cases = {
      {{0, 5}, 6, 6, 0},     // everything fits: the top of the screen
      {{0, 23}, 2, 23, 14},  // text to the last row
      {{}, 0, 0, 0},         // empty with the cursor on top
      {{}, 17, 17, 8},       // only the cursor, low down
      {{3, 15}, std::nullopt, 15, 6},
  };
  for (const Case& c : cases) {
    const Screen s(80, 24, c.text_rows, c.cursor);
    EXPECT_EQ(preview_last_used_row(s.grid), c.last_used);
    EXPECT_EQ(preview_first_row(s.grid, 10), c.first);
  }
}

class FakeGlyphs final : public GlyphSource {
 public:
  Glyph glyph(char32_t cp, FontStyle, float size, bool) override {
    sizes.push_back(size);
    Glyph g;
    g.width = 4;
    g.height = 6;
    g.top = 6;
    g.advance = 5;
    g.uv = {static_cast<float>(cp), 0, 0, 0};
    return g;
  }
  FontMetrics metrics(float size) override {
    FontMetrics m;
    m.size = size;
    m.ascender = 7;
    return m;
  }
  UvRect white() override { return {}; }
  std::vector<float> sizes;
};

// Only rows inside the box are painted, at the rounded raster size, and the
// shown text starts 4 px in from the box's corner.
TEST(TerminalPreview, PaintsOnlyTheRowsInTheBox) {
  std::vector<std::uint32_t> every_row;
  for (std::uint32_t r = 0; r < 24; ++r) every_row.push_back(r);
  const Screen s(80, 24, every_row, std::nullopt);
  FakeGlyphs glyphs;
  DrawList list;
  paint_preview(list, glyphs, s.grid, 435, 150);
  std::vector<std::pair<char32_t, float>> painted;  // glyph and its cell's top
  for (const DrawQuad& q : list.quads)
    if (q.uv.u0 >= 'a') painted.emplace_back(static_cast<char32_t>(q.uv.u0), q.y0);
  // First shown row 14 (24 − 10); rows 14..24 reach into 150 px at 13 px.
  ASSERT_EQ(painted.size(), 10u);
  EXPECT_EQ(painted.front().first, U'a' + 14);
  EXPECT_EQ(painted.back().first, U'a' + 23);
  for (float size : glyphs.sizes) EXPECT_FLOAT_EQ(size, 8.5f);
  // The background covers the box from its corner.
  ASSERT_FALSE(list.quads.empty());
  EXPECT_LE(list.quads.front().x0, 0);
  EXPECT_LE(list.quads.front().y0, 0);
  // Row 14's cell starts 4 px below the box's top; rows are 13 px apart.
  EXPECT_GE(painted.front().second, 4);
  EXPECT_LT(painted.front().second, 4 + 13);
  EXPECT_NEAR(painted[1].second - painted[0].second, 13, 1e-3);
}

using Msg = std::variant<int>;

// The picture is painted once per snapshot and size: a second draw only
// submits it, a cleared cache or a new size paints anew.
TEST(TerminalPreview, RepaintsOnlyForANewScreenOrSize) {
  Headless h({600, 400});
  const Screen s(80, 24, {0, 1, 2}, 2);
  CanvasCache cache;
  int built = 0;
  PreviewGrid grid = [&] {
    ++built;
    return s.grid;
  };
  float width = 435;
  float above = 0;  // what stands above it; 400 scrolls it out of view
  auto view = [&] {
    return Element<Msg>::column({Element<Msg>::space(Fixed(10), Fixed(above)),
                                 Element<Msg>::container(terminal_preview<Msg>(grid, cache))
                                     .width(Fixed(width))
                                     .height(Fixed(150))});
  };
  h.frame(view());
  EXPECT_EQ(built, 1);
  const std::size_t quads = cache.list.quads.size();
  EXPECT_GT(quads, 0u);
  h.frame(view());
  EXPECT_EQ(built, 1);
  cache.clear();  // the pane stored a changed snapshot
  h.frame(view());
  EXPECT_EQ(built, 2);
  width = 300;
  h.frame(view());
  EXPECT_EQ(built, 3);
  h.frame(view());
  EXPECT_EQ(built, 3);
  // Out of view a changed screen waits until it is shown again.
  cache.clear();
  above = 400;
  h.frame(view());
  EXPECT_EQ(built, 3);
  above = 0;
  h.frame(view());
  EXPECT_EQ(built, 4);
}

}  // namespace
}  // namespace brisklane::ui
