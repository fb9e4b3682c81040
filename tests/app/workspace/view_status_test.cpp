#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "app/workspace/views.hpp"
#include "git/status.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

using testing::texts;

// The scroll item is present always, and says how far back the view is only
// while it is scrolled back.
TEST(StatusBar, ScrollPositionShowsOnlyWhileScrolledBack) {
  App app = testing::workspace();
  TerminalPane& pane = app.terminals.at(1);
  pane.snapshot.history_size = 300;
  const auto count_arrows = [&] {
    const auto all = texts(status_bar_view(app));
    return std::count_if(all.begin(), all.end(),
                         [](const std::string& t) { return t.starts_with("↑"); });
  };
  EXPECT_EQ(count_arrows(), 0);
  pane.snapshot.display_offset = 42;
  const auto all = texts(status_bar_view(app));
  EXPECT_NE(std::find(all.begin(), all.end(), "↑ 42 / 300"), all.end());
  // No focused terminal: nothing to tell.
  app.tabs[0].focused = 99;
  EXPECT_EQ(count_arrows(), 0);
}

// In a narrow window the items that tell least give way first, in a fixed
// order, and each shown item keeps a width and stays inside the bar: the
// credit, the tab count, the grid size, the shell and the folder go; the
// state and the git item stay to the end.
TEST(StatusBar, NarrowWindowsLeaveOutTheLeastItemsFirst) {
  ui::Headless h;  // real fonts: the widths at which items go are the user's
  App app = testing::workspace();
  TerminalPane& pane = app.terminals.at(1);
  pane.cols = 120;
  pane.rows = 40;
  pane.start_folder = "/srv/projects/brisklane/src/terminal";
  git::GitStatus status;
  status.branch.head = "feature/narrow-status";
  status.entries.resize(3);
  app.git.snapshot = GitReady{"/srv/projects/brisklane", status};
  const View bar = status_bar_view(app);
  const std::vector<std::string> leave_order = {"Brisklane", "Tab 1/1 · 1 pane", "120×40", "bash",
                                                pane.start_folder->string()};

  struct Case {
    float width;
    std::size_t left_out;  // how many of `leave_order` are gone
  };
  // From room for everything down to the state and the git item alone.
  const std::vector<Case> cases = {{1200, 0}, {700, 1}, {560, 3}, {300, 5}};
  std::size_t gone_before = 0;
  for (float width = 1200; width >= 260; width -= 10) {
    const auto l = bar.layout({0, 0, width, 40});
    const auto& row = l.children.at(0);
    std::vector<std::string> gone;
    for (std::size_t i = 0; i < row.children.size(); ++i) {
      const auto shown = testing::texts(bar.children().at(0).children().at(i));
      if (shown.empty() || shown.front().empty()) continue;
      const auto& r = row.children[i];
      if (r.dropped) {
        gone.push_back(shown.front());
        continue;
      }
      EXPECT_GT(r.rect.width, 0) << width << " " << shown.front();
      EXPECT_LE(r.rect.x + r.rect.width, width + 0.5f) << width << " " << shown.front();
    }
    // What is gone is a start of the order, and only grows as the bar narrows.
    ASSERT_LE(gone.size(), leave_order.size()) << width;
    for (std::size_t i = 0; i < gone.size(); ++i)
      EXPECT_TRUE(std::any_of(gone.begin(), gone.end(),
                              [&](const std::string& g) { return g.starts_with(leave_order[i]); }))
          << width << ": " << leave_order[i] << " should be gone before the rest";
    EXPECT_GE(gone.size(), gone_before) << width;
    gone_before = gone.size();
    for (const Case& c : cases) {
      if (c.width == width) {
        EXPECT_EQ(gone.size(), c.left_out) << width;
      }
    }
  }
}

}  // namespace
}  // namespace brisklane::app
