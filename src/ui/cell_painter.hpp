#pragma once
// Turns a terminal grid into one list of textured quads over the glyph
// atlas: backgrounds, box-drawing strokes and decorations use the atlas's
// white texel, glyphs their own slot, so a whole pane is one draw call.
// The grid comes in as plain data; the terminal-facing adapter lives in the
// application.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/render_cell.hpp"
#include "ui/geometry.hpp"
#include "ui/glyph_cache.hpp"

namespace brisklane::ui {

// The cells are the snapshot's own, read where they lie.
using base::CellMarks;
using base::RenderCell;
using base::Rgb8;

enum class PaintCursor : std::uint8_t { Block, Underline, Beam, HollowBlock };
enum class PaintMark : std::uint8_t { Plain, InProgress, Succeeded, Failed };

struct PaintMarkRow {
  std::uint32_t row = 0;
  PaintMark outcome = PaintMark::Plain;
};

struct PaintGrid {
  std::span<const RenderCell> cells;     // row by row, columns x lines
  std::span<const CellMarks> combining;  // sorted by cell; for cells with `has_marks`
  std::uint32_t columns = 0, lines = 0;
  std::span<const PaintMarkRow> marks;
  std::uint32_t cursor_column = 0, cursor_row = 0;
  Rgb8 cursor_color;
  std::optional<PaintCursor> cursor_shape;
  Rgb8 background;
};

struct CellMetrics {
  float font_size = 14;
  float cell_width = 9;
  float cell_height = 18;
};

// Interface colours of the prompt-mark gutter.
struct MarkColors {
  Color plain = Color::rgb(0x6b7280);
  Color in_progress = Color::rgb(0x4dd8e8);
  Color succeeded = Color::rgb(0x55e6b5);
  Color failed = Color::rgb(0xf08080);
};

inline constexpr float kGridPadding = 10.0f;

struct DrawQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  UvRect uv;
  std::uint32_t color = 0;  // RGBA packed as the toolkit wants: A<<24 | B<<16 | G<<8 | R
};

struct DrawList {
  std::vector<DrawQuad> quads;
  void clear() { quads.clear(); }
};

std::uint32_t pack_color(Color c);
std::uint32_t pack_color(Rgb8 c, float alpha = 1.0f);

// Where glyphs come from; the glyph cache in the window, a fake in tests.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual Glyph glyph(char32_t cp, FontStyle style, float size, bool emoji) = 0;
  virtual FontMetrics metrics(float size) = 0;
  // A texel that is fully opaque white, for solid rectangles.
  virtual UvRect white() = 0;
};

class GlyphCacheSource final : public GlyphSource {
 public:
  explicit GlyphCacheSource(GlyphCache& cache) : cache_(cache) {}
  Glyph glyph(char32_t cp, FontStyle style, float size, bool emoji) override {
    return cache_.glyph(cp, style, size, emoji);
  }
  FontMetrics metrics(float size) override { return cache_.metrics(size); }
  UvRect white() override;

 private:
  GlyphCache& cache_;
};

// Appends the quads of the whole terminal, in painting order, to `out`.
// Coordinates are relative to the pane's top-left corner.
void paint_terminal(DrawList& out, GlyphSource& glyphs, const PaintGrid& grid,
                    const CellMetrics& metrics, float width, float height, bool focused,
                    const MarkColors& marks = {});

}  // namespace brisklane::ui
