#pragma once
// A live miniature of a terminal screen: scaled so a whole line fits the
// width, showing the lowest lines that hold text. Its picture is kept in a
// drawing cache and painted again only when the screen (the owner clears
// the cache) or the size changed. Glyphs are rasterised at a size rounded
// down to half a pixel, so a few small sizes serve every column count, and
// only the rows inside the box are painted; a miniature out of view is not
// painted at all.

#include <cstdint>
#include <functional>

#include "ui/cell_painter.hpp"
#include "ui/element.hpp"
#include "ui/terminal_canvas.hpp"

namespace brisklane::ui {

struct PreviewMetrics {
  float font_size = 0;    // clamp((w - 8) / (columns × 0.6), 5, 9)
  float cell_width = 0;   // 0.6 × font size
  float line_height = 0;  // ceil(1.35 × font size)
  float raster_size = 0;  // the font size rounded down to 0.5 px
  std::uint32_t visible_rows = 1;
};
PreviewMetrics preview_metrics(float width, float height, std::uint32_t columns);

// The lowest row holding a character other than a space, or the cursor row
// when that is lower; with no text, the cursor row, else 0.
std::uint32_t preview_last_used_row(const PaintGrid& grid);

// The first row shown, so that the lowest screenful of text fits.
std::uint32_t preview_first_row(const PaintGrid& grid, std::uint32_t visible_rows);

// Appends the miniature's quads for a box of `width` × `height`, relative
// to the box's corner: the shown text starts 4 px in from the left and top.
void paint_preview(DrawList& out, GlyphSource& glyphs, const PaintGrid& grid, float width,
                   float height);

// Builds the grid for painting; called only when the picture is stale.
using PreviewGrid = std::function<PaintGrid()>;

// One draw of the miniature in `bounds`; returns whether it painted anew.
// Out of view (clipped away) it paints and draws nothing.
bool run_terminal_preview(const PreviewGrid& grid, CanvasCache& cache, const Rect& bounds);

template <class M>
Element<M> terminal_preview(PreviewGrid grid, CanvasCache& cache) {
  return Element<M>::canvas(Fill, Fill,
                            [grid = std::move(grid), &cache](const Rect& r, std::vector<M>&) {
                              run_terminal_preview(grid, cache, r);
                            });
}

}  // namespace brisklane::ui
