/*
 * Places the box beside its anchor, then clamps each axis separately to the window less the
 * margin, so a clamped box may cover the anchor.
 */
#include "ui/tooltip.hpp"

#include <algorithm>

namespace brisklane::ui {
namespace {

// `at` moved into [low, high − length]; at `low` when it cannot fit.
float keep_inside(float at, float length, float low, float high) {
  // The outer max wins: length 90 between 5 and 75 gives at most -15, then 5, so the box overruns
  // the far edge.
  return std::max(low, std::min(at, high - length));
}

}  // namespace

Rect place_tooltip(const Rect& anchor, Size box, const TooltipStyle& style, Size window) {
  const float away = style.gap + style.margin;
  Rect r{0, 0, box.width, box.height};
  if (style.side == TooltipSide::Below) {
    r.x = anchor.x + (anchor.width - box.width) / 2;
    r.y = anchor.y + anchor.height + away;
  } else {
    r.x = anchor.x + anchor.width + away;
    r.y = anchor.y + (anchor.height - box.height) / 2;
  }
  r.x = keep_inside(r.x, box.width, style.margin, window.width - style.margin);
  r.y = keep_inside(r.y, box.height, style.margin, window.height - style.margin);
  return r;
}

}  // namespace brisklane::ui
