// The explorer panel's element tree, built from the state.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "../view_fixture.hpp"
#include "app/explorer/views.hpp"
#include "explorer/tree.hpp"

namespace brisklane::app {
namespace {

using testing::button_with;
using testing::has;
using testing::texts;

// The button whose content holds the text `s`.

App with_listing(const std::filesystem::path& root) {
  App app;
  app.side_panel = SidePanel::Explorer;
  app.explorer = explorer::new_explorer_tree(root);
  explorer::apply_listing(
      app.explorer, root,
      FolderListing{{{"Docs", root / "Docs", true, false}, {"a.txt", root / "a.txt", false, false}},
                    0,
                    std::nullopt});
  return app;
}

TEST(ExplorerPanel, ToolbarRowsAndSelectionBlock) {
  App app = with_listing("/home/me");
  std::vector<std::string> t = texts(explorer_panel(app));
  for (const char* s : {"EXPLORER", "↑", "cd", "↻", "…", ".*", "me", "/home/me", "Docs", "a.txt"})
    EXPECT_TRUE(has(t, s)) << s;
  EXPECT_FALSE(has(t, "Insert path")) << "no selection, no block";

  explorer::set_selection(app.explorer, "/home/me/a.txt");
  t = texts(explorer_panel(app));
  for (const char* s : {"Insert path", "Copy", "View", "Tab in folder"})
    EXPECT_TRUE(has(t, s)) << s;
  EXPECT_FALSE(has(t, "Open tab here"));

  explorer::set_selection(app.explorer, "/home/me/Docs");
  t = texts(explorer_panel(app));
  for (const char* s : {"Insert path", "Copy", "Open tab here"}) EXPECT_TRUE(has(t, s)) << s;
  EXPECT_FALSE(has(t, "View"));
}

TEST(ExplorerPanel, PressesSendTheirMessages) {
  App app = with_listing("/home/me");
  View panel = explorer_panel(app);
  const View* marker = button_with(panel, "▸");
  ASSERT_NE(marker, nullptr);
  ASSERT_TRUE(marker->on_press());
  ASSERT_TRUE(std::holds_alternative<msg::ExplorerToggle>(*marker->on_press()));
  EXPECT_EQ(std::get<msg::ExplorerToggle>(*marker->on_press()).path, "/home/me/Docs");
  const View* row = button_with(panel, "a.txt");
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(std::holds_alternative<msg::ExplorerSelect>(*row->on_press()));

  // At the file system's root the parent button does nothing; the title is the path.
  App top = with_listing("/");
  View top_panel = explorer_panel(top);
  const View* up = button_with(top_panel, "↑");
  ASSERT_NE(up, nullptr);
  EXPECT_FALSE(up->on_press());
  std::vector<std::string> t = texts(top_panel);
  EXPECT_EQ(std::count(t.begin(), t.end(), "/"), 2);
}

TEST(ExplorerPanel, GoToInputShowsItsHintOrError) {
  App app = with_listing("/home/me");
  app.go_to_folder = GoToFolder{"x", std::nullopt};
  EXPECT_TRUE(has(texts(explorer_panel(app)), "Enter opens the folder, Esc cancels."));
  app.go_to_folder->error = "/home/me/x is not a folder.";
  std::vector<std::string> t = texts(explorer_panel(app));
  EXPECT_TRUE(has(t, "/home/me/x is not a folder."));
  EXPECT_FALSE(has(t, "Enter opens the folder, Esc cancels."));
}

}  // namespace
}  // namespace brisklane::app
