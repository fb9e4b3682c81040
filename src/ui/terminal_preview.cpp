/*
 * Paints a scaled-down terminal grid into a box and keeps the resulting quads for later frames.
 * run_terminal_preview leaves early when the box is too small or clipped away, and otherwise
 * compares the cache's key and atlas generation with the current ones; only a mismatch calls the
 * grid source and paint_preview. paint_preview takes its sizes from preview_metrics and its first
 * row from preview_first_row, cuts the grid down to the rows that show and hands them to
 * paint_terminal. The stored quads are relative to the box's corner, so a box that merely moves is
 * submitted without repainting.
 */
#include "ui/terminal_preview.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <imgui.h>

#include "ui/canvas_glyphs.hpp"

namespace brisklane::ui {
namespace {

constexpr float kInset = 4;  // the text's distance from the box's edges
// The painter starts its grid kGridPadding in; move it back to the inset.
constexpr float kShift = kGridPadding - kInset;

// Whether any part of `bounds` is inside the current clip: a card scrolled
// out of the page's view paints and submits nothing.
bool in_view(const Rect& bounds) {
  const ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 lo = dl->GetClipRectMin(), hi = dl->GetClipRectMax();
  // The comparisons are strict, so a box that only touches the clip's edge counts as out of view.
  return std::min(hi.x, bounds.x + bounds.width) > std::max(lo.x, bounds.x) &&
         std::min(hi.y, bounds.y + bounds.height) > std::max(lo.y, bounds.y);
}

}  // namespace

PreviewMetrics preview_metrics(float w, float h, std::uint32_t columns) {
  PreviewMetrics m;
  const float cols = static_cast<float>(columns == 0 ? 1 : columns);
  // Example: w = 380 with 100 columns gives 372 / 60 = 6.2, so cells are 3.72 wide, lines
  // ceil(8.37) = 9 high and glyphs are rasterised at 6. At the lower limit of 5 a very long line
  // is wider than the box.
  m.font_size = std::clamp((w - 8) / (cols * 0.6f), 5.0f, 9.0f);
  m.cell_width = 0.6f * m.font_size;
  m.line_height = std::ceil(1.35f * m.font_size);
  m.raster_size = std::max(5.0f, std::floor(m.font_size * 2) / 2);
  const float rows = std::floor((h - 8) / m.line_height);
  m.visible_rows = rows >= 1 ? static_cast<std::uint32_t>(rows) : 1;
  return m;
}

std::uint32_t preview_last_used_row(const PaintGrid& grid) {
  const std::size_t cols = grid.columns;
  const bool cursor = grid.cursor_shape.has_value();
  // A grid with fewer cells than columns × lines counts as having no text, which keeps the row
  // pointers below inside the span.
  if (cols > 0 && grid.cells.size() >= cols * grid.lines) {
    for (std::uint32_t r = grid.lines; r-- > 0;) {
      const RenderCell* row = grid.cells.data() + static_cast<std::size_t>(r) * cols;
      if (std::any_of(row, row + cols, [](const RenderCell& c) { return c.ch != U' '; }))
        return cursor ? std::max(r, grid.cursor_row) : r;
    }
  }
  return cursor ? grid.cursor_row : 0;
}

std::uint32_t preview_first_row(const PaintGrid& grid, std::uint32_t visible_rows) {
  const std::uint32_t last = grid.lines == 0 ? 0 : grid.lines - 1;
  // The cursor row may lie past the last line, hence the min. Example: 24 lines, lowest used row
  // 20 and 10 visible rows give used = 21 and a first row of 11.
  const std::uint32_t used = std::min(last, preview_last_used_row(grid)) + 1;
  return used > visible_rows ? used - visible_rows : 0;
}

void paint_preview(DrawList& out, GlyphSource& glyphs, const PaintGrid& grid, float w, float h) {
  // Written as a negation so that a NaN size is turned away too.
  if (!(w >= 1 && h >= 1)) return;
  const PreviewMetrics m = preview_metrics(w, h, grid.columns);
  const std::uint32_t first = preview_first_row(grid, m.visible_rows);
  // Only the rows that reach into the box, the partly shown last one too.
  const auto fit = static_cast<std::uint32_t>(std::ceil((h - kInset) / m.line_height));
  const std::uint32_t count = first < grid.lines ? std::min(grid.lines - first, fit) : 0;
  PaintGrid shown = grid;
  const std::size_t cols = grid.columns;
  if (grid.cells.size() >= cols * grid.lines && count > 0) {
    shown.cells = grid.cells.subspan(static_cast<std::size_t>(first) * cols,
                                     static_cast<std::size_t>(count) * cols);
  } else {
    shown.cells = {};
  }
  shown.lines = count;
  // The combining marks of the shown rows, renumbered from their first cell.
  std::vector<CellMarks> combining;
  const std::size_t first_cell = static_cast<std::size_t>(first) * cols;
  // The lower bound is tested first because the unsigned subtraction would wrap for a cell above
  // the first row. Example: first row 11 of 80 columns starts at cell 880, so a mark at cell 965
  // becomes 85.
  for (const CellMarks& m : grid.combining)
    if (m.cell >= first_cell && m.cell - first_cell < shown.cells.size())
      combining.push_back({static_cast<std::uint32_t>(m.cell - first_cell), m.text});
  shown.combining = combining;
  std::vector<PaintMarkRow> marks;
  for (const PaintMarkRow& mark : grid.marks)
    if (mark.row >= first && mark.row - first < count)
      marks.push_back({mark.row - first, mark.outcome});
  shown.marks = marks;
  if (grid.cursor_row >= first && grid.cursor_row - first < count)
    shown.cursor_row = grid.cursor_row - first;
  else
    shown.cursor_shape.reset();
  // The list may already hold other quads; only those appended from here on are shifted.
  const std::size_t from = out.quads.size();
  paint_terminal(out, glyphs, shown, CellMetrics{m.raster_size, m.cell_width, m.line_height},
                 w + 20, h + 20, false);
  for (std::size_t i = from; i < out.quads.size(); ++i) {
    DrawQuad& q = out.quads[i];
    q.x0 -= kShift;
    q.x1 -= kShift;
    q.y0 -= kShift;
    q.y1 -= kShift;
  }
}

bool run_terminal_preview(const PreviewGrid& grid, CanvasCache& cache, const Rect& bounds) {
  // Returning before the cache is touched leaves a stale picture stale, so it is repainted once
  // the box is back in view.
  if (!(bounds.width >= 1 && bounds.height >= 1) || !in_view(bounds)) return false;
  const CanvasGlyphs g = canvas_glyphs();
  const bool own_glyphs = g.cache && g.texture;
  // Only the size varies in this key; the box's position is left out because it is applied when
  // the quads are submitted.
  const CanvasCache::Key key{bounds.width, bounds.height, false, 0, 0, 0};
  // A grown or cleared atlas moved every glyph: the stored picture is stale.
  const std::uint64_t generation = own_glyphs ? g.cache->atlas().generation() : 0;
  const bool stale = !cache.valid_for(key) || cache.generation != generation;
  if (stale) {
    const PaintGrid painted = grid ? grid() : PaintGrid{};
    if (own_glyphs) {
      // A pass that grows the atlas is painted again with every glyph in it.
      for (int pass = 0; pass < 2; ++pass) {
        const std::uint64_t before = g.cache->atlas().generation();
        cache.list.clear();
        GlyphCacheSource source(*g.cache);
        paint_preview(cache.list, source, painted, bounds.width, bounds.height);
        if (g.cache->atlas().generation() == before) break;
      }
      // Read again because painting itself can change the generation; storing the one from before
      // would make the next frame repaint for nothing.
      cache.generation = g.cache->atlas().generation();
    } else {
      cache.list.clear();
      paint_preview(cache.list, *toolkit_glyphs(), painted, bounds.width, bounds.height);
      cache.generation = 0;
    }
    cache.key = key;
  }
  submit_quads(cache.list, bounds, own_glyphs ? g.texture->id() : nullptr);
  return stale;
}

}  // namespace brisklane::ui
