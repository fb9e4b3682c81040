/*
 * Drives the explorer tree purely in memory, with hand-made listings in place of folders read from
 * disk. Expanding a folder hands back the path to list, and the answer goes in through
 * apply_listing, which drops it unless the folder is the root or still expanded. The tests
 * therefore toggle a folder first and apply its listing second. Most results are checked by
 * drawing the visible rows as text, the rest through the tree's selection, expanded set and stored
 * listings.
 */
#include "explorer/tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisklane::explorer {
namespace {

namespace stdfs = std::filesystem;

// Fills name, path, is_dir and hidden by position; as on disk, a leading dot makes an entry
// hidden.
FolderEntry dir(const stdfs::path& parent, const std::string& name) {
  return {name, parent / name, true, name.starts_with(".")};
}
FolderEntry file(const stdfs::path& parent, const std::string& name) {
  return {name, parent / name, false, name.starts_with(".")};
}
// The fixed time {1, 0} is what the watched-folder check later expects to get back. Entries stay
// in the order given, so callers pass them already sorted, folders first.
base::Result<FolderListing> listing(std::vector<FolderEntry> entries, std::size_t not_shown = 0) {
  return FolderListing{std::move(entries), not_shown, FileTime{1, 0}};
}

// "  name" per depth, "+"/"-" before an expanded/collapsed folder, placeholders in [].
std::vector<std::string> picture(const ExplorerTree& t) {
  std::vector<std::string> out;
  for (const ExplorerRow& row : explorer_rows(t)) {
    if (const auto* e = std::get_if<EntryRow>(&row)) {
      // Files get no mark, so an expanded folder b at depth 1 reads "  -b" and a file f beside it
      // "  f".
      std::string mark = e->entry->is_dir ? (e->expanded ? "-" : "+") : "";
      out.push_back(std::string(e->depth * 2, ' ') + mark + e->entry->name);
    } else {
      // A row is either an entry or a placeholder; std::get would throw if a third kind were
      // added.
      const auto& p = std::get<PlaceholderRow>(row);
      out.push_back(std::string(p.depth * 2, ' ') + "[" + p.text + "]");
    }
  }
  return out;
}
using Rows = std::vector<std::string>;

// /r holds the folders a (holding b, holding c) and d, and the files x and .h.
class TreeTest : public ::testing::Test {
 protected:
  // .h is in the listing but hidden by default, so the first picture shows just a, d and x.
  void SetUp() override {
    apply_listing(t, "/r",
                  listing({dir("/r", "a"), dir("/r", "d"), file("/r", ".h"), file("/r", "x")}));
  }
  // Needs a to be collapsed at the start, since toggling an expanded folder would close it. Each
  // level is expanded before its listing is applied, or the listing would be thrown away. c ends
  // up expanded but empty.
  void open_a_b_c() {
    ASSERT_EQ(toggle_folder(t, "/r/a"), stdfs::path("/r/a"));
    apply_listing(t, "/r/a", listing({dir("/r/a", "b"), file("/r/a", "f")}));
    ASSERT_TRUE(toggle_folder(t, "/r/a/b"));
    apply_listing(t, "/r/a/b", listing({dir("/r/a/b", "c")}));
    ASSERT_TRUE(toggle_folder(t, "/r/a/b/c"));
    apply_listing(t, "/r/a/b/c", listing({}));
  }
  ExplorerTree t = new_explorer_tree("/r");
};

TEST(Tree, PlaceholdersStandWhereChildrenWould) {
  ExplorerTree t = new_explorer_tree("/r");
  EXPECT_EQ(picture(t), Rows{"[Loading…]"});
  struct Case {
    base::Result<FolderListing> result;
    // Hidden entries that are filtered out still matter for the placeholder: two of them give
    // "Only hidden items" and not "Empty folder". When entries were also cut off, the count of
    // those takes its place.
    bool show_hidden;
    Rows rows;
  } cases[] = {
      {listing({}), false, {"[Empty folder]"}},
      {listing({file("/r", ".a"), file("/r", ".b")}), false, {"[Only hidden items]"}},
      {listing({file("/r", ".a"), file("/r", ".b")}), true, {".a", ".b"}},
      {listing({file("/r", ".a")}, 500), false, {"[… 500 more not shown]"}},
      {listing({file("/r", "a")}, 500), false, {"a", "[… 500 more not shown]"}},
      {base::Result<FolderListing>::failure("listing was interrupted"),
       false,
       {"[Cannot read: listing was interrupted]"}},
  };
  // Taken by plain reference because the listing is moved out of the case.
  for (auto& c : cases) {
    ExplorerTree u = new_explorer_tree("/r");
    set_show_hidden(u, c.show_hidden);
    apply_listing(u, "/r", std::move(c.result));
    EXPECT_EQ(picture(u), c.rows);
  }
}

TEST_F(TreeTest, ExpandingAndCollapsing) {
  EXPECT_EQ(picture(t), (Rows{"+a", "+d", "x"}));
  ASSERT_EQ(toggle_folder(t, "/r/a"), stdfs::path("/r/a"));
  EXPECT_EQ(picture(t), (Rows{"-a", "  [Loading…]", "+d", "x"}));
  // A failed listing is stored like a good one: a stays expanded and the reason takes the place of
  // its children.
  apply_listing(t, "/r/a", base::Result<FolderListing>::failure("Permission denied (os error 13)"));
  EXPECT_EQ(picture(t),
            (Rows{"-a", "  [Cannot read: Permission denied (os error 13)]", "+d", "x"}));

  ExplorerTree u = new_explorer_tree("/r");
  apply_listing(u, "/r", listing({dir("/r", "a"), dir("/r", "d"), file("/r", "x")}));
  // a is already expanded in t, so t is replaced by a fresh tree in which open_a_b_c can expand
  // it.
  t = u;
  open_a_b_c();
  EXPECT_EQ(picture(t), (Rows{"-a", "  -b", "    -c", "      [Empty folder]", "  f", "+d", "x"}));
  // Collapsing a drops the listings of a, b and c and un-expands them all.
  EXPECT_FALSE(toggle_folder(t, "/r/a"));
  EXPECT_TRUE(t.expanded.empty());
  // The one listing left is the root's.
  EXPECT_EQ(t.folders.size(), 1u);
  // The path comes back as the caller wrote it, with its slash, yet it expands the same folder a.
  // Its children have to be loaded anew, and b is no longer remembered as expanded.
  EXPECT_EQ(toggle_folder(t, "/r/a/"), stdfs::path("/r/a/"));
  EXPECT_EQ(picture(t), (Rows{"-a", "  [Loading…]", "+d", "x"}));
}

TEST_F(TreeTest, ListingResultsAreKeptOnlyForTheRootAndExpandedFolders) {
  apply_listing(t, "/r/d", listing({file("/r/d", "late")}));  // never expanded
  EXPECT_FALSE(t.folders.contains("/r/d"));
  apply_listing(t, "//r/./", listing({file("/r", "new")}));  // the root, however written
  EXPECT_EQ(picture(t), Rows{"new"});
  set_root(t, "/other");
  // A listing asked for before the root changed may arrive afterwards; it must not fill the new
  // root.
  apply_listing(t, "/r", listing({file("/r", "old")}));
  EXPECT_EQ(picture(t), Rows{"[Loading…]"});
}

TEST_F(TreeTest, KeyboardMoves) {
  open_a_b_c();
  // Rows: a, b, c, f, d, x (entries only).
  struct Step {
    ExplorerMove move;
    // How many entries a page move covers. Zero still moves by one: PageDown with page 0 goes from
    // a to b.
    std::size_t page;
    std::string selected;
  } steps[] = {
      {ExplorerMove::Down, 5, "/r/a"},  // nothing selected: the first row
      {ExplorerMove::Up, 5, "/r/a"},        {ExplorerMove::End, 5, "/r/x"},
      {ExplorerMove::Down, 5, "/r/x"},      {ExplorerMove::PageUp, 3, "/r/a/b/c"},
      {ExplorerMove::PageUp, 3, "/r/a"},    {ExplorerMove::PageDown, 0, "/r/a/b"},
      {ExplorerMove::Right, 0, "/r/a/b/c"},  // expanded: to the first child
      {ExplorerMove::Left, 0, "/r/a/b/c"},   // expanded: collapses, stays
      {ExplorerMove::Left, 0, "/r/a/b"},     // to the parent's row
      {ExplorerMove::PageDown, 10, "/r/x"}, {ExplorerMove::Left, 0, "/r/x"},  // depth 0
      {ExplorerMove::Home, 0, "/r/a"},
  };
  // The steps share one tree, so each starts from the selection the one before left. PageUp by 3
  // from x (index 5) lands on c (index 2), and the next one stops at a. PageDown by 10 stops at x.
  for (const Step& s : steps) {
    ExplorerAction a = navigate_tree(t, s.move, s.page);
    // None of these moves asks for work outside the tree, because the folders that Right is used
    // on are already expanded.
    EXPECT_TRUE(std::holds_alternative<NoAction>(a));
    ASSERT_TRUE(t.selected);
    EXPECT_EQ(t.selected->native(), s.selected) << static_cast<int>(s.move);
  }
  // The first Left on c collapsed it. Its sole row was a placeholder, so the list of entries
  // stayed the same.
  EXPECT_FALSE(t.expanded.contains("/r/a/b/c"));

  // Enter on a file opens it and changes nothing.
  set_selection(t, "/r/x");
  ExplorerAction open = navigate_tree(t, ExplorerMove::Enter, 1);
  ASSERT_TRUE(std::holds_alternative<OpenFile>(open));
  EXPECT_EQ(std::get<OpenFile>(open).file, stdfs::path("/r/x"));
  EXPECT_EQ(*t.selected, stdfs::path("/r/x"));

  // Right on a collapsed folder asks for its listing; Right again while it
  // loads finds no child (the next entry is a sibling).
  set_selection(t, "/r/d");
  // This expands d and leaves the selection on it; the caller is expected to list the folder named
  // in the action.
  ExplorerAction list = navigate_tree(t, ExplorerMove::Right, 1);
  ASSERT_TRUE(std::holds_alternative<ListFolder>(list));
  EXPECT_EQ(std::get<ListFolder>(list).folder, stdfs::path("/r/d"));
  navigate_tree(t, ExplorerMove::Right, 1);
  EXPECT_EQ(*t.selected, stdfs::path("/r/d"));
  // Enter on an expanded folder collapses it.
  EXPECT_TRUE(std::holds_alternative<NoAction>(navigate_tree(t, ExplorerMove::Enter, 1)));
  EXPECT_FALSE(t.expanded.contains("/r/d"));
}

TEST(Tree, NavigatingOnlyPlaceholdersDoesNothing) {
  // A new tree shows just the loading row, and a placeholder cannot be selected.
  ExplorerTree t = new_explorer_tree("/r");
  EXPECT_TRUE(std::holds_alternative<NoAction>(navigate_tree(t, ExplorerMove::Down, 1)));
  EXPECT_FALSE(t.selected);
}

TEST_F(TreeTest, SelectionQueries) {
  ASSERT_TRUE(toggle_folder(t, "/r/a"));
  apply_listing(t, "/r/a", base::Result<FolderListing>::failure("gone"));
  set_selection(t, "/r/d");
  // a, [Cannot read: gone], d: placeholders count.
  EXPECT_EQ(selected_row_index(t), 2u);
  ASSERT_NE(selected_entry(t), nullptr);
  EXPECT_EQ(selected_entry(t)->name, "d");
  // Any path is accepted as selection, even one without a row; the queries then answer null and no
  // index.
  set_selection(t, "/nowhere");
  EXPECT_EQ(selected_entry(t), nullptr);
  EXPECT_FALSE(selected_row_index(t));

  // Hiding hidden entries clears a hidden selection; showing keeps any.
  set_show_hidden(t, true);
  set_selection(t, "/r/.h");
  set_show_hidden(t, true);
  EXPECT_TRUE(t.selected);
  set_show_hidden(t, false);
  EXPECT_FALSE(t.selected);
  set_selection(t, "/r/x");
  // x is not hidden, so the same call that cleared .h leaves it selected.
  set_show_hidden(t, false);
  EXPECT_TRUE(t.selected);
}

TEST_F(TreeTest, RootParentAndFolderLists) {
  struct Case {
    const char* root;
    std::optional<std::string> parent;
  } cases[] = {{"/home/me", "/home"},
               {"/home", "/"},
               {"/", std::nullopt},
               {"", std::nullopt},
               {"/a/b/", "/a"}};
  // A trailing slash does not count as a level: /a/b/ has the parent /a, not /a/b. The root and an
  // empty path have none.
  for (const Case& c : cases) {
    ExplorerTree u = new_explorer_tree(c.root);
    auto p = root_parent(u);
    EXPECT_EQ(p ? std::optional<std::string>(p->native()) : std::nullopt, c.parent) << c.root;
  }

  set_show_hidden(t, true);
  // d is expanded before a on purpose, to show that the lists below do not follow the order of
  // expanding.
  ASSERT_TRUE(toggle_folder(t, "/r/d"));
  ASSERT_TRUE(toggle_folder(t, "/r/a"));
  apply_listing(t, "/r/a", listing({}));
  const auto loaded = loaded_folders(t);
  // d is included although its listing has not arrived: being expanded is enough here, while
  // watching also needs a stored listing with a time.
  EXPECT_EQ(loaded, (std::vector<stdfs::path>{"/r", "/r/a", "/r/d"}));
  const auto watched = watched_folders(t);  // d is still loading
  ASSERT_EQ(watched.size(), 2u);
  EXPECT_EQ(watched[1].path, stdfs::path("/r/a"));
  EXPECT_EQ(watched[1].modified, (FileTime{1, 0}));
  // set_root keeps show_hidden; two spellings name one root.
  set_root(t, "/Src/");
  EXPECT_TRUE(t.show_hidden);
  apply_listing(t, "/Src", listing({}));
  EXPECT_EQ(picture(t), Rows{"[Empty folder]"});
  // Differs from the root in letter case, which makes it another folder, so the picture must not
  // change.
  apply_listing(t, "/src", listing({file("/src", "other")}));
  EXPECT_EQ(picture(t), Rows{"[Empty folder]"});
}

}  // namespace
}  // namespace brisklane::explorer
