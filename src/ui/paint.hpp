#pragma once
// Drawing primitives the element layer is built on. They draw into the
// current toolkit frame; nothing outside src/ui calls them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/fonts.hpp"
#include "ui/geometry.hpp"

namespace brisklane::ui::paint {

Size measure_text(FontFace face, float size, std::string_view text);

void fill(const Rect& r, Color c, float radius);
void stroke(const Rect& r, Color c, float radius, float width);
void text(float x, float y, FontFace face, float size, Color c, std::string_view s);
// Quads filled without edge smoothing, so neighbours sharing an edge show no
// seam where their translucent fringes would overlap.
void fill_quads(const std::vector<std::array<Point, 4>>& quads, Color c);
void polyline(const std::vector<Point>& points, Color c, float width);
void fill_circle(Point centre, float radius, Color c);

// The pointer relative to `r`'s top-left corner when it is over the visible
// part of `r` (within the current clip).
std::optional<Point> pointer_over(const Rect& r);

// Clip everything drawn until pop_clip to the rectangle.
void push_clip(const Rect& r);
void pop_clip();
// The rectangle drawing is clipped to now: what of a canvas can be seen.
Rect clip_rect();

// Scoped widget ids.
void push_id(int n);
void push_id(std::string_view s);
void pop_id();

struct Interaction {
  bool hovered = false;
  bool held = false;
  bool clicked = false;
  bool double_clicked = false;  // the second press of a double click (on_press areas only)
};
// A clickable area; `id` is unique within the current id scope. It is
// clicked on release, or with `on_press` on the press itself, which is
// also when a double click is told.
Interaction button(std::string_view id, const Rect& r, bool on_press = false);

}  // namespace brisklane::ui::paint

namespace brisklane::ui::paint {

// The one borderless window every frame draws into, covering the display.
void begin_root(Size display);
void end_root();

}  // namespace brisklane::ui::paint
