#pragma once
// The terminal pane widget as an element of the view: each frame it turns
// the toolkit's pointer and modifier input into canvas events, draws the
// pane from its cache (rebuilding it only when the cache is stale) and
// hands the canvas actions to the view as messages.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/element.hpp"
#include "ui/glyph_cache.hpp"
#include "ui/glyph_texture.hpp"
#include "ui/terminal_canvas.hpp"

namespace brisklane::ui {

// The glyph cache and its texture the panes draw with; set by the window
// once its back end is up. Without them panes draw through the toolkit's
// own font, cell by cell.
void set_terminal_glyphs(GlyphCache* cache, GlyphTexture* texture);

// Builds the grid for painting; called only when the cache is stale.
using GridSource = std::function<PaintGrid()>;

// One frame of the widget in `bounds`; returns what it asks of the update.
std::vector<CanvasAction> run_terminal_canvas(const TerminalCanvas& canvas, const GridSource& grid,
                                              CanvasCache& cache, const Rect& bounds);

// Forgets the persistent state of panes that are gone.
void forget_terminal_canvas(std::uint64_t pane_id);

template <class M>
Element<M> terminal_canvas(TerminalCanvas canvas, GridSource grid, CanvasCache& cache,
                           std::function<std::optional<M>(const CanvasAction&)> to_message) {
  return Element<M>::canvas(
      Fill, Fill,
      [canvas = std::move(canvas), grid = std::move(grid), &cache,
       to_message = std::move(to_message)](const Rect& r, std::vector<M>& emitted) {
        for (const CanvasAction& a : run_terminal_canvas(canvas, grid, cache, r)) {
          if (auto m = to_message(a)) emitted.push_back(std::move(*m));
        }
      });
}

}  // namespace brisklane::ui
