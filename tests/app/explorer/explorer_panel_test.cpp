// The explorer panel's element tree, built from the state.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "../view_fixture.hpp"
#include "app/explorer/actions.hpp"
#include "app/explorer/views.hpp"
#include "explorer/tree.hpp"
#include "ui/headless.hpp"

namespace brisklane::app {
namespace {

using testing::button_with;
using testing::has;
using testing::texts;

// The button whose content holds the text `s`.

App with_listing(const std::filesystem::path& root) {
  App app;
  app.side_panel = SidePanel::Explorer;
  app.explorer.tree = explorer::new_explorer_tree(root);
  // Hands the tree its entries directly, with no job and no disk read, so the root need not exist.
  // Docs is the only folder and a.txt the only file, which lets the tests find each by its text.
  explorer::apply_listing(
      app.explorer.tree, root,
      FolderListing{{{"Docs", root / "Docs", true, false}, {"a.txt", root / "a.txt", false, false}},
                    0,
                    std::nullopt});
  return app;
}

// Walks the three states of the selection block: nothing selected, a file, a folder. The panel is
// built again after each change, because texts() reads an element tree made from the state at that
// moment.
TEST(ExplorerPanel, ToolbarRowsAndSelectionBlock) {
  App app = with_listing("/home/me");
  std::vector<std::string> t = texts(explorer_panel(app));
  // The root appears twice: "me" is the title, its last name, and "/home/me" is the full path.
  for (const char* s : {"EXPLORER", "↑", "cd", "↻", "…", ".*", "me", "/home/me", "Docs", "a.txt"})
    EXPECT_TRUE(has(t, s)) << s;
  EXPECT_FALSE(has(t, "Insert path")) << "no selection, no block";

  explorer::set_selection(app.explorer.tree, "/home/me/a.txt");
  t = texts(explorer_panel(app));
  for (const char* s : {"Insert path", "Copy", "View", "Tab in folder"})
    EXPECT_TRUE(has(t, s)) << s;
  EXPECT_FALSE(has(t, "Open tab here"));

  // A folder swaps the file's View and "Tab in folder" for "Open tab here".
  explorer::set_selection(app.explorer.tree, "/home/me/Docs");
  t = texts(explorer_panel(app));
  for (const char* s : {"Insert path", "Copy", "Open tab here"}) EXPECT_TRUE(has(t, s)) << s;
  EXPECT_FALSE(has(t, "View"));
}

TEST(ExplorerPanel, PressesSendTheirMessages) {
  App app = with_listing("/home/me");
  // The lookups below return pointers to elements, so the panel stays in a variable that outlives
  // them. No message is passed to update, so this one panel serves every press in the loop too.
  View panel = explorer_panel(app);
  // The marker is a button apart from the row's name: it toggles the folder, while a press on the
  // name selects. With one folder listed, its path can only be that of Docs.
  const View* marker = button_with(panel, "▸");
  ASSERT_NE(marker, nullptr);
  ASSERT_TRUE(marker->on_press());
  ASSERT_TRUE(std::holds_alternative<msg::ExplorerToggle>(*marker->on_press()));
  EXPECT_EQ(std::get<msg::ExplorerToggle>(*marker->on_press()).path, "/home/me/Docs");
  const View* row = button_with(panel, "a.txt");
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(std::holds_alternative<msg::ExplorerSelect>(*row->on_press()));
  // A double click activates the row: a file is inserted, a folder opens.
  for (const auto& [name, path, folder] :
       {std::tuple{"a.txt", "/home/me/a.txt", false}, std::tuple{"Docs", "/home/me/Docs", true}}) {
    const View* b = button_with(panel, name);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->on_double_click());
    const auto* activate = std::get_if<msg::ExplorerActivate>(&*b->on_double_click());
    ASSERT_NE(activate, nullptr) << name;
    EXPECT_EQ(activate->path, path);
    EXPECT_EQ(activate->is_folder, folder);
  }

  // At the file system's root the parent button does nothing; the title is the path.
  App top = with_listing("/");
  View top_panel = explorer_panel(top);
  const View* up = button_with(top_panel, "↑");
  ASSERT_NE(up, nullptr);
  EXPECT_FALSE(up->on_press());
  std::vector<std::string> t = texts(top_panel);
  // One "/" is the title and the other the path line, so a root without a last name still gets a
  // title.
  EXPECT_EQ(std::count(t.begin(), t.end(), "/"), 2);
}

// The list tells the state its viewport, so keyboard moves can keep the
// selection in view.
TEST(ExplorerPanel, TheListReportsItsViewport) {
  App app;
  app.side_panel = SidePanel::Explorer;
  app.explorer.tree = explorer::new_explorer_tree("/home/me");
  std::vector<FolderEntry> entries;
  // A hundred rows are taller than the 400 px window, so the list has to scroll and its content
  // height differs from its viewport height.
  for (int i = 0; i < 100; ++i) {
    const std::string name = "f" + std::to_string(i);
    entries.push_back({name, "/home/me/" + name, false, false});
  }
  explorer::apply_listing(app.explorer.tree, "/home/me", FolderListing{entries, 0, std::nullopt});
  ui::Headless h({300, 400});
  const std::vector<Message> out = h.frame(explorer_panel(app));
  // A frame may yield messages of other elements as well, so the report is searched for by type,
  // not by position.
  const auto it = std::find_if(out.begin(), out.end(), [](const Message& m) {
    return std::holds_alternative<msg::ExplorerScrolled>(m);
  });
  ASSERT_NE(it, out.end());
  const ScrollViewport& v = std::get<msg::ExplorerScrolled>(*it).viewport;
  EXPECT_EQ(v.offset_y, 0);
  EXPECT_GT(v.viewport_height, 0);
  // The list gets less than the window's 400 px because the panel's head stands above it.
  EXPECT_LT(v.viewport_height, 400);
  EXPECT_GE(v.content_height, 100 * kExplorerRowHeight);
}

// The path of layouts down to the first element that `hit` accepts, outermost
// first; empty when there is none.
template <class Hit>
bool find_path(const View& v, const View::Layout& l, const Hit& hit,
               std::vector<const View::Layout*>& path) {
  // Each element is pushed before it is tested and popped when its whole branch fails, so on
  // success the path holds just the chain from the root to the hit. The caller passes an empty
  // path, since nothing is cleared here.
  path.push_back(&l);
  if (hit(v)) return true;
  // Elements and layouts are walked in step by index; the double bound stops at the shorter of the
  // two.
  for (std::size_t i = 0; i < v.children().size() && i < l.children.size(); ++i)
    if (find_path(v.children()[i], l.children[i], hit, path)) return true;
  path.pop_back();
  return false;
}

// In the 270-px panel the selected row, its highlight and frame span the
// list's width, however short or long the name; the go-to input spans the
// head.
TEST(ExplorerPanel, RowsAndTheGoToInputTakeTheWholeWidth) {
  App app = with_listing("/home/me");
  const std::string long_name(80, 'n');
  // Replaces the listing of with_listing for the same root: one name far narrower than the panel
  // and one of 80 letters, far wider.
  explorer::apply_listing(app.explorer.tree, "/home/me",
                          FolderListing{{{"a.txt", "/home/me/a.txt", false, false},
                                         {long_name, "/home/me/" + long_name, false, false}},
                                        0,
                                        std::nullopt});
  // With a go-to state present the panel shows its input, so a single layout serves both width
  // checks.
  app.explorer.go_to_folder = GoToFolder{"x", std::nullopt};
  app.screen.focus.explorer = true;
  ui::Headless h({270, 500});
  for (const std::string& name : {std::string("a.txt"), long_name}) {
    explorer::set_selection(app.explorer.tree, "/home/me/" + name);
    const View panel = explorer_panel(app);
    View::Layout l;
    h.frame(panel, &l);
    std::vector<const View::Layout*> path;
    ASSERT_TRUE(find_path(
        panel, l,
        [&](const View& v) {
          // The message type singles out the row's own button; another element showing the same
          // name would not send ExplorerSelect.
          return v.kind() == View::Kind::Button && v.on_press() &&
                 std::holds_alternative<msg::ExplorerSelect>(*v.on_press()) && has(texts(v), name);
        },
        path));
    // The box is two levels above the button, at index size - 3, so a shorter path would make that
    // index wrap around. A change in how rows are nested needs a new index here.
    ASSERT_GE(path.size(), 3u);
    const ui::Rect box = path[path.size() - 3]->rect;  // the row's highlighted box
    const ui::Rect button = path.back()->rect;
    // At least 256 of the 270 px must be covered, for the short name as for the long one.
    EXPECT_GE(box.width, 270 - 8 - 6) << name;
    EXPECT_LE(box.x + box.width, 270) << name;
    EXPECT_LE(button.x + button.width, box.x + box.width) << name << ": the name stays inside";

    // find_path appends, so the row's path has to go before the next search.
    path.clear();
    ASSERT_TRUE(find_path(
        panel, l, [](const View& v) { return v.kind() == View::Kind::TextInput; }, path));
    EXPECT_GE(path.back()->rect.width, 270 - 20) << "the go-to input";
  }
}

TEST(ExplorerPanel, GoToInputShowsItsHintOrError) {
  App app = with_listing("/home/me");
  app.explorer.go_to_folder = GoToFolder{"x", std::nullopt};
  EXPECT_TRUE(has(texts(explorer_panel(app)), "Enter opens the folder, Esc cancels."));
  // The error is set in the state directly, without a submit, and must take the hint's place, not
  // stand beside it.
  app.explorer.go_to_folder->error = "/home/me/x is not a folder.";
  std::vector<std::string> t = texts(explorer_panel(app));
  EXPECT_TRUE(has(t, "/home/me/x is not a folder."));
  EXPECT_FALSE(has(t, "Enter opens the folder, Esc cancels."));
}

}  // namespace
}  // namespace brisklane::app
