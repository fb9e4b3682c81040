#pragma once
// A tooltip's look and place: a text in a box beside its element, shown
// while the pointer rests over the element.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/fonts.hpp"
#include "ui/geometry.hpp"

namespace brisklane::ui {

enum class TooltipSide : std::uint8_t { Below, Right };

struct TooltipStyle {
  // Below: centred under the element; Right: centred beside it.
  TooltipSide side = TooltipSide::Below;
  float gap = 0;     // from the element to the clear margin
  float margin = 5;  // clear space around the box, kept from the window's edges too
  Padding padding{5};
  // The box's widest; the text wraps inside. Never wider than the window.
  std::optional<float> max_width;
  FontFace font = FontFace::Ui;
  float text_size = 11;
  Color text{1, 1, 1, 1};
  Color background{0, 0, 0, 1};
  Color border{0, 0, 0, 0};
  float border_width = 0;
  float radius = 0;
};

// Where a box of `box` size goes for an element at `anchor`: on the style's
// side past the gap and the margin, then moved as needed to keep the margin
// from the edges of a window of `window` size.
Rect place_tooltip(const Rect& anchor, Size box, const TooltipStyle& style, Size window);

// The tooltip the last frame showed: its box and its lines as drawn.
struct ShownTooltip {
  Rect box;
  std::vector<std::string> lines;
};

}  // namespace brisklane::ui
