/*
 * Moves the focus between a tab's panes by geometry. The split tree is laid out on a virtual
 * square, a point just past the focused pane's edge is probed, and the pane holding that point
 * gets the focus. The window's real size is not needed.
 */
#include "app/focus.hpp"

#include <utility>
#include <vector>

namespace brisklane::app {
namespace {

constexpr float kLayoutSize = 4096.0f;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // Half-open, so a point on a shared edge belongs only to the right or lower pane.
  bool contains(float px, float py) const { return x <= px && px < x + w && y <= py && py < y + h; }
};

void lay_out(const PaneGrid& grid, std::uint64_t node_id, Rect r,
             std::vector<std::pair<std::uint64_t, Rect>>& out) {
  const PaneGrid::Node* node = grid.node(node_id);
  if (!node) return;
  if (const auto* leaf = std::get_if<PaneGrid::Leaf>(node)) {
    out.emplace_back(leaf->pane, r);
    return;
  }
  const auto& split = std::get<PaneGrid::Split>(*node);
  Rect a = r, b = r;
  if (split.axis == SplitAxis::SideBySide) {
    a.w = r.w * split.ratio;
    b.x = r.x + a.w;
    // The remainder, not a second product, so both halves together fill the parent.
    b.w = r.w - a.w;
  } else {
    a.h = r.h * split.ratio;
    b.y = r.y + a.h;
    b.h = r.h - a.h;
  }
  lay_out(grid, split.first, a, out);
  lay_out(grid, split.second, b, out);
}

}  // namespace

Task unfocus_task() {
  return Task::unfocus_all();
}

bool focus_adjacent(Tab& tab, PaneDirection direction) {
  auto root = tab.panes.root();
  if (!root || tab.focused == 0) return false;
  std::vector<std::pair<std::uint64_t, Rect>> rects;
  lay_out(tab.panes, *root, Rect{0, 0, kLayoutSize, kLayoutSize}, rects);
  const Rect* from = nullptr;
  for (const auto& [pane, r] : rects)
    if (pane == tab.focused) from = &r;
  if (!from) return false;
  float px = 0, py = 0;
  // Each probe lies one unit in from a corner, so among several neighbours the topmost or leftmost
  // wins.
  switch (direction) {
    case PaneDirection::Up:
      px = from->x + 1;
      py = from->y - 1;
      break;
    case PaneDirection::Down:
      px = from->x + 1;
      py = from->y + from->h + 1;
      break;
    case PaneDirection::Left:
      px = from->x - 1;
      py = from->y + 1;
      break;
    case PaneDirection::Right:
      px = from->x + from->w + 1;
      py = from->y + 1;
      break;
  }
  // At the outer edge no pane matches, e.g. y = -1 going up from the top row.
  for (const auto& [pane, r] : rects) {
    if (r.contains(px, py)) {
      tab.focused = pane;
      return true;
    }
  }
  return false;
}

std::optional<std::uint64_t> pane_slot_in_tab(const Tab& tab, std::uint64_t pane_id) {
  return tab.panes.leaf_of(pane_id);
}

}  // namespace brisklane::app
