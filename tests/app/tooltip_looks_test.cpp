// Each tooltip of the views has its own place and look: the workspace's
// boxed tooltip below its element, the small buttons' plain box, the
// explorer's toolbar, the changed-file row, the activity chart and the AI
// Workspace's entries to the right.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/agents/mission_views.hpp"
#include "app/agents/views.hpp"
#include "app/explorer/views.hpp"
#include "app/git/views.hpp"
#include "view_fixture.hpp"

namespace brisklane::app {
namespace {

// The first element, depth first, whose tooltip is `tip`.
const View* with_tip(const View& v, const std::string& tip) {
  // The element itself is tested before its children, so an outer element wins over a nested one
  // with the same tip.
  if (v.tooltip_text() == tip) return &v;
  for (const View& c : v.children())
    if (const View* f = with_tip(c, tip)) return f;
  // The caller must check for null. A pointer that was found leads into the tree passed in and is
  // good only as long as that view lives.
  return nullptr;
}

// Holds what differs between callers. Margin, text size and colours are the same for all the
// cases, so the loop checks them against fixed values.
struct Look {
  ui::TooltipSide side;
  float gap;
  ui::Padding padding;
  std::optional<float> max_width;
  float border_width;
};

TEST(TooltipLooks, EachCallerPlacesAndDrawsItsOwn) {
  App app = testing::workspace();
  using K = agents::AgentFileKind;
  // A single hook entry gives the AI Workspace panel an element to find; its tip is the entry's
  // description, a line break and its path.
  app.agents.project =
      ProjectContext{"/work/p",
                     "/work/p",
                     {{"lint", "/work/p/.claude/settings.json", "lint hook", K::Hook}},
                     true};
  git::FileChange change;
  change.path = "src/a.txt";
  change.worktree = git::ChangeKind::Modified;
  git::CommitActivity activity;
  using namespace std::chrono;
  // One day with one commit fixes both the weekday and the singular in the expected tip: 3 March
  // 2026 is a Tuesday.
  activity.days.push_back({year_month_day{2026y, March, 3d}, 1});
  activity.total = 1;
  App paused = testing::workspace();
  // The paused snapshot makes the Git panel offer the button that runs git status. It sits in an
  // App of its own, so the explorer and AI Workspace cases keep an ordinary state.
  paused.git.snapshot = GitPaused{"/work/p", {"core.fsmonitor = x"}};
  // Left at its defaults, the input leads to the tip that says what the page needs.
  MissionPageInput mission;

  const Look workspace{ui::TooltipSide::Below, 4, ui::Padding(4, 8), 340, 1};
  const Look toolbar{ui::TooltipSide::Below, 0, ui::Padding(3, 6), std::nullopt, 1};
  const Look small_button{ui::TooltipSide::Below, 0, ui::Padding(5), std::nullopt, 0};
  // The views are stored by value, so the pointers found in the loop stay good until the array
  // goes.
  const struct {
    const char* name;
    View view;
    std::string tip;
    Look want;
  } cases[] = {
      {"explorer parent", explorer_panel(app), "Go to Parent Folder", toolbar},
      {"explorer follow", explorer_panel(app), "Follow Terminal Folder", toolbar},
      {"explorer refresh", explorer_panel(app), "Refresh", toolbar},
      {"explorer go to", explorer_panel(app), "Go to Folder\u2026", toolbar},
      {"explorer hidden", explorer_panel(app), "Show Hidden Files", toolbar},
      {"AI Workspace entry",
       ai_workspace_panel(app),
       "lint hook\n/work/p/.claude/settings.json",
       {ui::TooltipSide::Right, 0, ui::Padding(3, 6), 320, 1}},
      {"small button", git_panel(paused), "Run git status here, including the programs above",
       small_button},
      {"changed-file row",
       git_file_row(change, 2, false),
       "src/a.txt\nClick to show the diff",
       {ui::TooltipSide::Below, 0, ui::Padding(6), std::nullopt, 1}},
      {"activity chart",
       activity_chart(activity),
       "Tue 3 Mar 2026: 1 commit",
       {ui::TooltipSide::Below, 0, ui::Padding(5), std::nullopt, 1}},
      {"Mission Control", mission_page(mission),
       "Needs a Git repository (trusted) and an installed agent", workspace},
  };
  for (const auto& c : cases) {
    const View* v = with_tip(c.view, c.tip);
    // A missing tip ends the whole test here, before the pointer is used; a wrong look further
    // down is reported and the loop goes on.
    ASSERT_NE(v, nullptr) << c.name;
    const ui::TooltipStyle& s = v->tooltip_style();
    EXPECT_EQ(s.side, c.want.side) << c.name;
    EXPECT_EQ(s.gap, c.want.gap) << c.name;
    EXPECT_EQ(s.margin, 5) << c.name;
    EXPECT_EQ(s.padding.top, c.want.padding.top) << c.name;
    EXPECT_EQ(s.padding.left, c.want.padding.left) << c.name;
    EXPECT_EQ(s.max_width, c.want.max_width) << c.name;
    EXPECT_EQ(s.border_width, c.want.border_width) << c.name;
    EXPECT_EQ(s.text_size, 11) << c.name;
    EXPECT_EQ(s.background, slot(UiSlot::Bg3)) << c.name;
    EXPECT_EQ(s.text, slot(UiSlot::Text)) << c.name;
  }
}

}  // namespace
}  // namespace brisklane::app
