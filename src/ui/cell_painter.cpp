/*
 * Paints a terminal grid as an ordered list of quads, where a later quad lies over an earlier one.
 * paint_terminal fills the pane, adds the gutter marks, takes each row in three passes
 * (backgrounds, characters, decorations) and ends with the cursor. A short-lived Painter does the
 * appending: solid shapes sample the white texel, while characters become rectangles where
 * box_glyph has a rule and font glyphs otherwise.
 */
#include "ui/cell_painter.hpp"

#include <algorithm>
#include <cmath>

#include "base/utf8.hpp"
#include "ui/box_drawing.hpp"

namespace brisklane::ui {

namespace {

// Clamping comes before scaling so that the cast cannot wrap; 0.5 gives 127.5, which lround takes
// to 128.
std::uint8_t channel(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Decodes one UTF-8 scalar from `s` at `i`, advancing `i`; malformed bytes
// give U+FFFD.
char32_t next_scalar(const std::string& s, std::size_t& i) {
  // The loop in Painter::text runs until `i` reaches the end, so it relies on a length of at least
  // 1, even for malformed bytes.
  const base::Utf8Char c = base::decode_utf8_at(s, i);
  i += c.length;
  return c.code_point;
}

// U+FE0F requests emoji presentation. It counts wherever it stands among the cell's marks; null
// means the cell has none.
bool asks_for_emoji(const std::string* zero_width) {
  return zero_width && zero_width->find("\xEF\xB8\x8F") != std::string::npos;  // U+FE0F
}

// `index` counts cells row by row across the whole grid. The flag spares a lookup for cells
// without marks.
const std::string* marks_of(const PaintGrid& grid, const RenderCell& cell, std::size_t index) {
  if (!cell.has_marks) return nullptr;
  return base::find_marks(grid.combining, static_cast<std::uint32_t>(index));
}

// Holds references to the list, the glyph source and the metrics, so all three must outlive it.
class Painter {
 public:
  Painter(DrawList& out, GlyphSource& glyphs, const CellMetrics& m)
      : out_(out), glyphs_(glyphs), m_(m), white_(glyphs.white()) {
    baseline_ = glyphs.metrics(m.font_size).baseline(m.cell_height);
  }

  void rect(float x, float y, float w, float h, std::uint32_t color) {
    if (w <= 0 || h <= 0) return;
    out_.quads.push_back({x, y, x + w, y + h, white_, color});
  }

  // `mark`: a combining mark, drawn over the middle of its base's cells.
  // Fonts give marks no advance and a bearing that reaches back over the
  // glyph before them, which only works where a shaper has moved the pen past
  // the base.
  void glyph(char32_t cp, FontStyle style, bool emoji, float x, float y, float span,
             std::uint32_t color, bool mark = false) {
    const Glyph g = glyphs_.glyph(cp, style, m_.font_size, emoji);
    if (!g.drawable()) return;
    GlyphQuad q = place_glyph(g, x, span, y + baseline_);
    if (mark && !g.color) {
      const float x0 = std::round(x + (span - g.width) / 2.0f);
      // x1 has to be set first, because it needs the old x0 to keep the quad's width. With x 10,
      // span 18 and a glyph 4 wide, the mark starts at 17.
      q.x1 = x0 + (q.x1 - q.x0);
      q.x0 = x0;
    }
    // A colour glyph is tinted white so that its own colours come through unchanged.
    out_.quads.push_back({q.x0, q.y0, q.x1, q.y1, q.uv, g.color ? 0xFFFFFFFFu : color});
  }

  // Without `with_marks` the marks are not drawn, but they still decide between emoji and text
  // form. A space draws no glyph of its own, yet its marks do appear.
  void text(const RenderCell& cell, const std::string* zero_width, float x, float y, float span,
            std::uint32_t color, bool with_marks) {
    const FontStyle style = font_style(cell.bold, cell.italic);
    const bool emoji = asks_for_emoji(zero_width);
    if (cell.ch != U' ') glyph(cell.ch, style, emoji, x, y, span, color);
    if (!with_marks || !zero_width) return;
    const std::string& zw = *zero_width;
    for (std::size_t i = 0; i < zw.size();)
      glyph(next_scalar(zw, i), style, emoji, x, y, span, color, true);
  }

  // Line-drawing and block characters as whole-pixel rectangles.
  bool box(char32_t cp, float x, float y, std::uint32_t fg, const Rgb8& fg_rgb) {
    // False tells the caller to fall back to a font glyph; dashed lines and quadrants take that
    // way.
    if (cp < 0x2500 || cp > 0x259F) return false;
    const auto g = box_glyph(cp, CellBounds{x, y, x + m_.cell_width, y + m_.cell_height});
    if (!g) return false;
    // Shades need the unpacked colour, since their alpha replaces the opaque one: U+2591 has alpha
    // 0.25, packed as 64.
    const std::uint32_t color = g->alpha >= 1.0f ? fg : pack_color(fg_rgb, g->alpha);
    for (const PixelRect& r : *g)
      rect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
           static_cast<float>(r.height), color);
    return true;
  }

 private:
  DrawList& out_;
  GlyphSource& glyphs_;
  const CellMetrics& m_;
  UvRect white_;
  float baseline_ = 0;
};

}  // namespace

std::uint32_t pack_color(Color c) {
  return static_cast<std::uint32_t>(channel(c.r)) | static_cast<std::uint32_t>(channel(c.g)) << 8 |
         static_cast<std::uint32_t>(channel(c.b)) << 16 |
         static_cast<std::uint32_t>(channel(c.a)) << 24;
}

// Red goes in the lowest byte: {0x4d, 0xd8, 0xe8} at alpha 1 packs to 0xFFE8D84D.
std::uint32_t pack_color(Rgb8 c, float alpha) {
  return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(channel(alpha)) << 24;
}

// Both corners are the same point, so a rectangle of any size samples just that texel.
UvRect GlyphCacheSource::white() {
  const GlyphAtlas& a = cache_.atlas();
  return {a.white_u(), a.white_v(), a.white_u(), a.white_v()};
}

void paint_terminal(DrawList& out, GlyphSource& glyphs, const PaintGrid& grid, const CellMetrics& m,
                    float width, float height, bool focused, const MarkColors& mark_colors) {
  Painter p(out, glyphs, m);
  const float cw = m.cell_width, ch = m.cell_height;
  const std::uint32_t background = pack_color(grid.background);
  p.rect(0, 0, width, height, background);

  for (const PaintMarkRow& mark : grid.marks) {
    if (mark.row >= grid.lines) continue;
    Color c = mark_colors.plain;
    switch (mark.outcome) {
      case PaintMark::Plain:
        break;
      case PaintMark::InProgress:
        c = mark_colors.in_progress;
        break;
      case PaintMark::Succeeded:
        c = mark_colors.succeeded;
        break;
      case PaintMark::Failed:
        c = mark_colors.failed;
        break;
    }
    // The mark lies inside the left padding, clear of the cells. With cells 18 high, row 2 gets y
    // 48 and height 14; the minimum of 2 keeps it visible in very low cells.
    p.rect(3, std::round(kGridPadding + static_cast<float>(mark.row) * ch + 2), 3,
           std::round(std::max(ch - 4, 2.0f)), pack_color(c));
  }

  const std::size_t cols = grid.columns;
  // The row pointers and the cursor's cell lookup below all depend on this check.
  if (grid.cells.size() < cols * grid.lines) return;  // malformed input draws nothing more
  // A row's backgrounds are all laid down before its characters, so a glyph that reaches into the
  // next cell is not covered by that cell's background.
  for (std::uint32_t r = 0; r < grid.lines; ++r) {
    const RenderCell* row = grid.cells.data() + static_cast<std::size_t>(r) * cols;
    const float y = kGridPadding + static_cast<float>(r) * ch;
    // Background runs, skipping the terminal background.
    for (std::size_t c = 0; c < cols;) {
      // Neighbours with equal backgrounds share one quad: colours A A B give a run of two cells,
      // then a run of one.
      std::size_t e = c + 1;
      while (e < cols && row[e].bg == row[c].bg) ++e;
      if (!(row[c].bg == grid.background))
        p.rect(kGridPadding + static_cast<float>(c) * cw, y, static_cast<float>(e - c) * cw, ch,
               pack_color(row[c].bg));
      c = e;
    }
    // Characters, each at its own cell's x so fractional cell widths never drift.
    for (std::size_t c = 0; c < cols; ++c) {
      const RenderCell& cell = row[c];
      // The wide character in the cell before already spans both columns.
      if (cell.wide_spacer) continue;
      const std::string* zero_width = marks_of(grid, cell, r * cols + c);
      if (cell.ch == U' ' && !zero_width) continue;
      const float x = kGridPadding + static_cast<float>(c) * cw;
      const std::uint32_t fg = pack_color(cell.fg);
      // Rectangles cannot carry combining marks, so a box character with marks is drawn from the
      // font.
      if (!zero_width && p.box(cell.ch, x, y, fg, cell.fg)) continue;
      p.text(cell, zero_width, x, y, cell.wide ? 2 * cw : cw, fg, true);
    }
    // Decorations.
    for (std::size_t c = 0; c < cols; ++c) {
      const RenderCell& cell = row[c];
      if (!cell.underline && !cell.strikeout) continue;
      const float x = kGridPadding + static_cast<float>(c) * cw;
      const float w = cell.wide ? 2 * cw : cw;
      const std::uint32_t fg = pack_color(cell.fg);
      if (cell.underline) p.rect(x, y + ch - 2, w, 1, fg);
      if (cell.strikeout) p.rect(x, y + ch / 2, w, 1, fg);
    }
  }

  // Zero columns must stop here, or `columns - 1` would wrap around and the lookup would have no
  // cell to read.
  if (!grid.cursor_shape || grid.cursor_row >= grid.lines || grid.columns == 0) return;
  // A cursor beyond the last column is shown on it: column 80 of 80 becomes 79.
  const std::uint32_t cc = std::min(grid.cursor_column, grid.columns - 1);
  const std::size_t under_index = cc + static_cast<std::size_t>(grid.cursor_row) * cols;
  const RenderCell& under = grid.cells[under_index];
  const float x = kGridPadding + static_cast<float>(cc) * cw;
  const float y = kGridPadding + static_cast<float>(grid.cursor_row) * ch;
  const float w = under.wide ? 2 * cw : cw;
  const std::uint32_t color = pack_color(grid.cursor_color);
  // Without focus the cursor is an outline whatever its set shape, which leaves the character
  // below readable.
  const PaintCursor shape = focused ? *grid.cursor_shape : PaintCursor::HollowBlock;
  switch (shape) {
    case PaintCursor::Block:
      p.rect(x, y, w, ch, color);
      // The block has just covered the character, so it is drawn again in the background colour,
      // without its marks.
      if (under.ch != U' ' && !under.wide_spacer) {
        if (!p.box(under.ch, x, y, background, grid.background))
          p.text(under, marks_of(grid, under, under_index), x, y, w, background, false);
      }
      break;
    case PaintCursor::Underline:
      p.rect(x, y + ch - 2, w, 2, color);
      break;
    case PaintCursor::Beam:
      p.rect(x, y, 2, ch, color);
      break;
    case PaintCursor::HollowBlock: {
      // Whole-pixel edges keep the 1-pixel sides sharp at fractional cell sizes. The sides overlap
      // at the corners, which does not show because the colour is opaque.
      const float X = std::round(x), Y = std::round(y), W = std::round(w), H = std::round(ch);
      p.rect(X, Y, W, 1, color);
      p.rect(X, Y + H - 1, W, 1, color);
      p.rect(X, Y, 1, H, color);
      p.rect(X + W - 1, Y, 1, H, color);
      break;
    }
  }
}

}  // namespace brisklane::ui
