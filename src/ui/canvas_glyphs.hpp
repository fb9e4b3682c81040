#pragma once
// What the runtime's own canvases share: the glyph cache and its texture,
// the toolkit's font as a fallback source, the pointer, and handing a quad
// list to the frame.

#include <memory>
#include <optional>

#include "ui/cell_painter.hpp"
#include "ui/glyph_cache.hpp"
#include "ui/glyph_texture.hpp"
#include "ui/terminal_canvas.hpp"

namespace brisklane::ui {

struct CanvasGlyphs {
  GlyphCache* cache = nullptr;
  GlyphTexture* texture = nullptr;
};
// Set by the window once its back end is up; empty before (and headless).
CanvasGlyphs canvas_glyphs();

// Glyphs from the toolkit's font atlas, for when no glyph cache is set.
std::unique_ptr<GlyphSource> toolkit_glyphs();

// The pointer in window coordinates; none when it is not over the window.
std::optional<Point> toolkit_pointer();

// Draws the quads, offset to `bounds`, with `texture` (none: the toolkit's).
void submit_quads(const DrawList& list, const Rect& bounds, void* texture);

}  // namespace brisklane::ui
