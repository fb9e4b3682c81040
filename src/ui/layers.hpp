#pragma once
// Pointer routing between stacked layers. The base of the window is the one
// host window; every overlay layer is a full-window child of it, drawn after
// the base, so the topmost layer under the pointer is the one the toolkit
// hovers and a layer takes every press inside its rectangle.

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "ui/geometry.hpp"
#include "ui/tooltip.hpp"

namespace brisklane::ui::layers {

void begin_layer(std::string_view id, const Rect& r);
void end_layer();

// The press area under everything of the current layer; call it after the
// layer's widgets. True when a press landed on no widget of the layer.
bool backdrop(const Rect& r);

// Takes presses in `r` that no widget drawn before it took, so they do not
// reach a backdrop drawn after it. True while the pointer is over it.
bool block_pointer(const Rect& r);

// The left button went down inside `r` in this frame, in the current layer
// (not under a layer above it). Takes nothing from other widgets.
bool pressed_in(const Rect& r);

// Whether the pointer moved since the last frame.
bool pointer_moved();
// The pointer is over `r` in the current layer and moved this frame.
bool hovered_moved(const Rect& r);

// `text` in a box beside `r` while the pointer is over `r` in the current
// layer, above everything else.
void tooltip(const Rect& r, std::string_view text, const TooltipStyle& style);
// The tooltip the frame drawn last showed, if any.
std::optional<ShownTooltip> shown_tooltip();

// The pointing hand while the pointer is over the current item.
void hand_cursor();
// The two-headed arrow of a divider: left-right when `horizontal`.
void resize_cursor(bool horizontal);

// Where the element with an id lies in a scrollable's content along its
// axis (start and end, from the content's start); none when it is not there.
using LocateInContent = std::function<std::optional<std::pair<float, float>>(std::string_view id)>;

// A scrolled viewport: returns the offset (0 … content − viewport) kept for
// `id`, after the wheel over the viewport, a drag of its bar (drawn when
// `bar_width` > 0 on a vertical viewport) and a snap request by id (whose
// element to keep in view `locate` finds); then clips drawing and pointer
// input to the viewport until `end_scroll`.
float begin_scroll(std::string_view id, const Rect& viewport, float content_extent, bool horizontal,
                   float bar_width, const LocateInContent& locate = {});
// The same over both axes, with the sideways offset kept as `id` + "#x":
// the wheel scrolls down, a sideways wheel or Shift with the wheel across.
// Bars of `bar_width` sit at the right and bottom edges, inside `viewport`.
Point begin_scroll_both(std::string_view id, const Rect& viewport, Size content, float bar_width);
void end_scroll();

// The bars a viewport scrolling both ways shows. A bar takes room from the
// other axis, so an overflow one way can bring the other bar too.
struct ScrollBars {
  float vertical = 0, horizontal = 0;  // thickness; 0 when not shown
};
inline ScrollBars scroll_bars(float width, float height, Size content, float bar_width) {
  if (bar_width <= 0) return {};
  bool down = content.height > height;
  bool across = content.width > width;
  if (down && !across) across = content.width > width - bar_width;
  if (across && !down) down = content.height > height - bar_width;
  return {down ? bar_width : 0.0f, across ? bar_width : 0.0f};
}
// The offset kept for a scrollable of the window's base (not of an overlay).
float kept_scroll_offset(std::string_view id);
// The same for a scrollable inside a layer (an overlay's card).
float kept_scroll_offset_in_layers(std::string_view id);
// Whether `id`'s offset, viewport or content extent differ from what was
// last reported for it; remembers them when they do.
bool scroll_report_changed(std::string_view id, float offset, float view, float content);

// A grab area kept by `id` across frames: pressed in it, it stays held until
// the button goes up wherever the pointer goes.
struct Drag {
  bool hovered = false;
  bool held = false;
  bool moved = false;  // held and the pointer moved this frame
  float x = 0, y = 0;  // the pointer
};
Drag drag_handle(std::string_view id, const Rect& grab);

// A soft shadow under a rounded rectangle, as rings of falling alpha.
void shadow(const Rect& r, Color c, float dx, float dy, float blur, float radius);

}  // namespace brisklane::ui::layers
