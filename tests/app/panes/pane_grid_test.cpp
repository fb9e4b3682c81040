/*
 * Builds small pane trees from one leaf and checks the pane order after splits and removals. A
 * split keeps the old pane first, so 1 split into 1|2 and then 1 into 1/3 reads 1, 3, 2. Unknown
 * ids make each edit return false.
 */
#include "app/panes/pane_grid.hpp"

#include <gtest/gtest.h>

namespace brisklane::app {
namespace {

using Ids = std::vector<std::uint64_t>;

TEST(PaneGrid, SplitPutsTheNewPaneSecond) {
  PaneGrid g = PaneGrid::single(1);
  ASSERT_TRUE(g.split(1, SplitAxis::SideBySide, 2));
  ASSERT_TRUE(g.split(1, SplitAxis::Stacked, 3));
  EXPECT_EQ(g.panes(), (Ids{1, 3, 2}));
  const auto& root = std::get<PaneGrid::Split>(*g.node(*g.root()));
  EXPECT_EQ(root.axis, SplitAxis::SideBySide);
  EXPECT_FLOAT_EQ(root.ratio, 0.5f);
  EXPECT_FALSE(g.split(9, SplitAxis::Stacked, 4));
}

TEST(PaneGrid, RemoveLetsTheSiblingTakeTheSlot) {
  PaneGrid g = PaneGrid::single(1);
  g.split(1, SplitAxis::SideBySide, 2);
  g.split(2, SplitAxis::Stacked, 3);
  // Pane 2 is maximized so that removing it must also clear that state.
  g.maximize(2);
  ASSERT_TRUE(g.remove(2));
  EXPECT_FALSE(g.maximized());
  EXPECT_EQ(g.panes(), (Ids{1, 3}));
  ASSERT_TRUE(g.remove(1));
  EXPECT_EQ(g.panes(), (Ids{3}));
  ASSERT_TRUE(g.remove(3));
  EXPECT_TRUE(g.empty());
  EXPECT_FALSE(g.remove(3));
}

TEST(PaneGrid, SetRatioNeedsASplit) {
  PaneGrid g = PaneGrid::single(1);
  std::uint64_t leaf = *g.root();
  // A leaf has no ratio to set.
  EXPECT_FALSE(g.set_ratio(leaf, 0.3f));
  g.split(1, SplitAxis::SideBySide, 2);
  EXPECT_TRUE(g.set_ratio(*g.root(), 0.3f));
  EXPECT_FALSE(g.set_ratio(999, 0.3f));
}

}  // namespace
}  // namespace brisklane::app
