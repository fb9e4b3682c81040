// Focus moves between the panes of a tab, and taking the keys from inputs.

#include "app/focus.hpp"

#include <gtest/gtest.h>

namespace brisklane::app {
namespace {

// One pane on top, two side by side below it.
Tab top_and_two_below() {
  // The leaves come first because add_split takes the slots that add_leaf returned, and the bottom
  // row must exist before it can become the lower half of the root. Pane 3, bottom right, starts
  // with the focus.
  PaneGrid grid;
  auto top = grid.add_leaf(1);
  auto left = grid.add_leaf(2);
  auto right = grid.add_leaf(3);
  auto bottom = grid.add_split(SplitAxis::SideBySide, 0.5f, left, right);
  grid.set_root(grid.add_split(SplitAxis::Stacked, 0.5f, top, bottom));
  return Tab{grid, 3};
}

// Where moved is false, to repeats from: a move off the edge must leave the focus where it was.
// From pane 1, Down has two panes below it and is expected to pick 2, the left one.
TEST(FocusAdjacent, MovesToThePaneThatWay) {
  struct Case {
    std::uint64_t from;
    PaneDirection dir;
    bool moved;
    std::uint64_t to;
  };
  const Case cases[] = {
      {3, PaneDirection::Up, true, 1},     {3, PaneDirection::Left, true, 2},
      {2, PaneDirection::Left, false, 2},  {2, PaneDirection::Right, true, 3},
      {1, PaneDirection::Down, true, 2},   {1, PaneDirection::Up, false, 1},
      {3, PaneDirection::Right, false, 3}, {3, PaneDirection::Down, false, 3},
  };
  for (const Case& c : cases) {
    // A fresh tab for each case keeps one move from shifting the start of the next.
    Tab tab = top_and_two_below();
    tab.focused = c.from;
    EXPECT_EQ(focus_adjacent(tab, c.dir), c.moved) << c.from << " " << int(c.dir);
    EXPECT_EQ(tab.focused, c.to) << c.from << " " << int(c.dir);
  }
  Tab none = top_and_two_below();
  // No leaf of the grid holds pane 0, so there is no place to move from.
  none.focused = 0;
  EXPECT_FALSE(focus_adjacent(none, PaneDirection::Up));
  Tab empty;
  EXPECT_FALSE(focus_adjacent(empty, PaneDirection::Up));
}

TEST(PaneSlotInTab, FindsTheLeafOfAPane) {
  Tab tab = top_and_two_below();
  EXPECT_TRUE(pane_slot_in_tab(tab, 2));
  EXPECT_NE(pane_slot_in_tab(tab, 2), pane_slot_in_tab(tab, 3));
  EXPECT_FALSE(pane_slot_in_tab(tab, 9));
  EXPECT_FALSE(pane_slot_in_tab(Tab{}, 1));
}

TEST(UnfocusTask, TakesTheKeysFromEveryInput) {
  EXPECT_EQ(unfocus_task().all<Task::UnfocusAll>().size(), 1u);
}

}  // namespace
}  // namespace brisklane::app
