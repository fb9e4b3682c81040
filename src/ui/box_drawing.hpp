#pragma once
// Line-drawing and block-element characters drawn as rectangles instead of
// font glyphs, so boxes and bars join seamlessly whatever the font.
//
// Every rectangle is snapped to whole pixels: GL and the software renderer
// disagree on how to fill half pixels, and a seam of one half-lit pixel
// between two cells is exactly what this exists to avoid. Cell edges are
// snapped independently, so a cell's right edge is its right neighbour's left
// edge and lines running across cells meet exactly at any fractional cell
// size. That holds only when neighbours compute the shared edge identically,
// which `CellBounds::of` does (origin + index · size for every edge; x + width
// drifts in the last bit). Pass the cell in the coordinates that end up on
// screen (after any origin offset), or the snapping is done in the wrong space.
//
// Pure functions, safe on any thread.

#include <array>
#include <cstdint>
#include <optional>

namespace brisklane::ui {

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The rectangles of one character, filled in the cell's foreground colour
// with the given alpha (the shade characters are see-through). Empty
// rectangles are left out.
struct BoxGlyph {
  static constexpr std::size_t kMaxRects = 8;  // four double arms
  std::array<PixelRect, kMaxRects> rects{};
  std::uint8_t count = 0;
  float alpha = 1.0f;

  const PixelRect* begin() const { return rects.data(); }
  const PixelRect* end() const { return rects.data() + count; }
};

// One cell's edges in screen pixels.
struct CellBounds {
  double left = 0, top = 0, right = 0, bottom = 0;
  // The cell at `column`, `row` of a grid whose first cell's corner is at
  // `origin_x`, `origin_y`.
  static CellBounds of(double origin_x, double origin_y, double cell_width, double cell_height,
                       int column, int row) {
    return {origin_x + column * cell_width, origin_y + row * cell_height,
            origin_x + (column + 1) * cell_width, origin_y + (row + 1) * cell_height};
  }
};

// The weight of one arm of a line-drawing character.
enum class BoxWeight : std::uint8_t { None, Light, Heavy, Double };

struct BoxArms {
  BoxWeight up = BoxWeight::None, down = BoxWeight::None;
  BoxWeight left = BoxWeight::None, right = BoxWeight::None;
  friend bool operator==(const BoxArms&, const BoxArms&) = default;
};

// The arms of a line-drawing character drawn by rule: single-weight lines,
// corners (arc corners drawn square), tees, crosses and half lines. Dashed
// lines, mixed-weight joints and diagonals have none and come from the font.
std::optional<BoxArms> box_arms(char32_t cp);

// True when `cp` is drawn as rectangles: a line-drawing character with arms,
// or one of the block elements U+2580 to U+2595 except the quadrants.
bool has_box_rule(char32_t cp);

// The rectangles for `cp` in `cell`; nothing when it has no rule.
std::optional<BoxGlyph> box_glyph(char32_t cp, const CellBounds& cell);

}  // namespace brisklane::ui
