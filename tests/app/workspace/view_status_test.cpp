#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../view_fixture.hpp"
#include "app/workspace/views.hpp"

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

}  // namespace
}  // namespace brisklane::app
