/*
 * Tests the palette's list of rows and the items an App offers for it. palette_new takes items and
 * recent commands, and palette_set_query then filters and ranks them into rows; selection, hover
 * and choice work with indexes into these rows, not into the items. When items are replaced, the
 * query stays and the selection follows its command. The tests of build_palette_items check
 * labels, shortcuts and order, and that disabled commands get no row.
 */
#include "app/palette/palette.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/keymap.hpp"
#include "app/registry.hpp"

namespace brisklane::app {
namespace {

// Joins category and title as in "Tab: New Tab", the same form the tests expect from
// build_palette_items, but with no shortcut.
PaletteItem item(const Command& c) {
  return PaletteItem{std::string(command_category(c)) + ": " + std::string(command_title(c)),
                     std::nullopt, c};
}

std::vector<PaletteItem> registry_items() {
  std::vector<PaletteItem> out;
  for (const Command& c : command_registry()) out.push_back(item(c));
  return out;
}

std::vector<std::string> labels(const CommandPalette& p) {
  std::vector<std::string> out;
  for (const PaletteRow& r : p.rows) out.push_back(r.item.label);
  return out;
}

// n rows whose labels all match "x".
CommandPalette palette_of(std::size_t n) {
  // Row i carries select_tab(i), so the command tells which row was picked.
  std::vector<PaletteItem> items;
  for (std::size_t i = 0; i < n; ++i) {
    items.push_back(
        PaletteItem{"Tab: x" + std::to_string(i), std::nullopt, Command::select_tab(i)});
  }
  return palette_new(std::move(items), {});
}

TEST(Palette, BlankQueryListsRecentCommandsFirst) {
  // Recent commands are moved to the top in the order given, not repeated there, so the number of
  // rows stays at kRegistrySize.
  const std::vector<Command> recent = {Command(CommandKind::Quit), Command(CommandKind::ZoomIn),
                                       Command::select_tab(3)};  // not an item: no row
  CommandPalette p = palette_new(registry_items(), recent);
  ASSERT_EQ(p.rows.size(), kRegistrySize);
  EXPECT_EQ(p.rows[0].item.command, Command(CommandKind::Quit));
  EXPECT_EQ(p.rows[1].item.command, Command(CommandKind::ZoomIn));
  // The others keep their order.
  EXPECT_EQ(p.rows[2].item.command, Command(CommandKind::NewTab));
  EXPECT_EQ(p.rows[3].item.command, Command(CommandKind::SplitRight));
  for (const PaletteRow& r : p.rows) EXPECT_TRUE(r.positions.empty());

  // A query of spaces is blank too.
  palette_set_query(p, "   ");
  EXPECT_EQ(p.rows.size(), kRegistrySize);
  EXPECT_EQ(p.rows[0].item.command, Command(CommandKind::Quit));
}

TEST(Palette, EmptyRecentKeepsItemOrder) {
  CommandPalette p = palette_new(registry_items(), {});
  // With nothing recent and no query, row i is registry entry i.
  for (std::size_t i = 0; i < p.rows.size(); ++i) {
    EXPECT_EQ(p.rows[i].item.command, command_registry()[i]);
  }
}

TEST(Palette, QueryRanksByScoreThenItemOrder) {
  std::vector<PaletteItem> items = {
      {"Tab: Next Tab", std::nullopt, Command(CommandKind::NextTab)},
      {"Tab: New Tab", std::nullopt, Command(CommandKind::NewTab)},
      {"Pane: Split Right", std::nullopt, Command(CommandKind::SplitRight)},
      {"Tab: New Tab", std::nullopt, Command::new_tab_with_shell(0)},  // same score, later
  };
  // NextTab is recent and yet ends up third below: recent commands lead only while the query is
  // blank.
  CommandPalette p = palette_new(items, {Command(CommandKind::NextTab)});
  // Moves the selection off 0 so that the check for 0 below shows that a new query resets it.
  palette_move_selection(p, 2);
  palette_set_query(p, "nt");
  // The scores are 10, 10, 9 and -5. "Pane: Split Right" earns 1 for the n at 2 and 1 for the t at
  // 10, less 5 for the gap and 2 for the start; a score below zero is still a match and keeps its
  // row. The two equal labels stay in item order.
  EXPECT_EQ(labels(p), (std::vector<std::string>{"Tab: New Tab", "Tab: New Tab", "Tab: Next Tab",
                                                 "Pane: Split Right"}));
  EXPECT_EQ(p.rows[0].item.command, Command(CommandKind::NewTab));
  EXPECT_EQ(p.rows[1].item.command, Command::new_tab_with_shell(0));
  EXPECT_EQ(p.rows[0].positions, (std::vector<std::uint32_t>{5, 9}));
  EXPECT_EQ(p.selected, 0u);
  EXPECT_EQ(p.top, 0u);

  palette_set_query(p, "zzz");
  EXPECT_TRUE(p.rows.empty());
}

TEST(Palette, NewTabRanksFirstForNewTab) {
  CommandPalette p = palette_new(registry_items(), {});
  palette_set_query(p, "new tab");
  ASSERT_FALSE(p.rows.empty());
  EXPECT_EQ(p.rows[0].item.label, "Tab: New Tab");
}

TEST(Palette, SelectionWrapsAndTheWindowFollows) {
  struct Case {
    std::size_t selected, top;
    std::int64_t step;
    std::size_t want_selected, want_top;
  };
  // The window shows 10 of the 25 rows and moves just far enough to hold the selection. 20 + 8
  // wraps to 3, which lies above top 11, so top becomes 3. 5 + 8 = 13 lies below a window starting
  // at 0, so top becomes 13 - 9 = 4. A step of -26 is one full round and one more back, which ends
  // at 24. Going from 12 to 11 stays inside the window, so top remains 10.
  const std::vector<Case> cases = {
      {0, 0, -1, 24, 15},  {20, 11, 8, 3, 3},    {0, 0, 1, 1, 0},    {9, 0, 1, 10, 1},
      {24, 15, 1, 0, 0},   {5, 0, 8, 13, 4},     {3, 3, -8, 20, 11}, {0, 0, 25, 0, 0},
      {0, 0, -26, 24, 15}, {12, 10, -1, 11, 10},
  };
  for (const Case& c : cases) {
    CommandPalette p = palette_of(25);
    p.selected = c.selected;
    p.top = c.top;
    palette_move_selection(p, c.step);
    EXPECT_EQ(p.selected, c.want_selected) << c.selected << " " << c.step;
    EXPECT_EQ(p.top, c.want_top) << c.selected << " " << c.step;
  }
  // With no rows there is no count to wrap around, so the selection must simply stay at 0.
  CommandPalette empty = palette_of(0);
  palette_move_selection(empty, 1);
  EXPECT_EQ(empty.selected, 0u);
}

TEST(Palette, HoverSelectsTheRow) {
  CommandPalette p = palette_of(25);
  p.selected = 12;
  p.top = 8;
  // Row 9 is already visible in the window from 8. Hovering must not scroll, or the rows would
  // shift under the pointer.
  palette_hover(p, 9);
  EXPECT_EQ(p.selected, 9u);
  EXPECT_EQ(p.top, 8u);
  // The last index is 24. An index past it leaves the selection alone.
  palette_hover(p, 25);  // past the end
  EXPECT_EQ(p.selected, 9u);
}

TEST(Palette, ChosenRowBounds) {
  CommandPalette p = palette_of(3);
  palette_move_selection(p, 1);
  // Without an index the selected row is chosen; a given index wins over the selection.
  EXPECT_EQ(palette_chosen(p, std::nullopt), Command::select_tab(1));
  EXPECT_EQ(palette_chosen(p, 2), Command::select_tab(2));
  EXPECT_EQ(palette_chosen(p, 3), std::nullopt);
  // This is the largest size_t. Adding 1 to it gives 0, so a bounds check has to compare the index
  // itself with the row count.
  EXPECT_EQ(palette_chosen(p, static_cast<std::size_t>(-1)), std::nullopt);
  CommandPalette empty = palette_of(0);
  EXPECT_EQ(palette_chosen(empty, std::nullopt), std::nullopt);
}

TEST(Palette, ReplacingItemsKeepsTheSelectedCommand) {
  std::vector<PaletteItem> items = {item(Command(CommandKind::DockerRefresh)),
                                    item(Command::with_key(CommandKind::DockerLogs, 7)),
                                    item(Command::with_key(CommandKind::DockerStop, 7))};
  CommandPalette p = palette_new(items, {});
  palette_set_query(p, "container");
  ASSERT_EQ(p.rows.size(), 3u);
  palette_move_selection(p, 1);
  // Copied, because replacing the items rebuilds the rows.
  const Command chosen = p.rows[1].item.command;

  // A new container appears before the chosen one.
  items.insert(items.begin() + 1, item(Command::with_key(CommandKind::DockerLogs, 9)));
  palette_replace_items(p, items);
  EXPECT_EQ(p.query, "container");
  EXPECT_EQ(p.rows.size(), 4u);
  EXPECT_EQ(p.rows[p.selected].item.command, chosen);
  EXPECT_EQ(p.top, 0u);

  // The chosen container vanished: back to the first row.
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const PaletteItem& i) { return i.command == chosen; }),
              items.end());
  palette_replace_items(p, items);
  EXPECT_EQ(p.selected, 0u);
}

// Returns a pointer into items, or nullptr when the command has no row. It is valid only while the
// vector is alive and unchanged. The tests compare such pointers with < to check the order of
// rows, which is sound because all of them point into one array.
const PaletteItem* find_item(const std::vector<PaletteItem>& items, const Command& c) {
  for (const PaletteItem& i : items) {
    if (i.command == c) return &i;
  }
  return nullptr;
}

// Builds two tabs with one bash pane each, where pane id 1 sits at tab index 0 and id 2 at index
// 1. Each tab's focused id must also be a key in app.terminals, since the tab's label takes its
// title from that pane. The first tab is the active one.
App app_with_tabs() {
  App app;
  app.key_map = default_key_bindings();
  for (std::uint64_t id : {1, 2}) {
    Tab tab;
    tab.panes = PaneGrid::single(id);
    tab.focused = id;
    app.tabs.push_back(tab);
    TerminalPane pane;
    pane.id = id;
    pane.profile = ShellProfile{"bash", "/bin/bash", {}, ProgramKind::Other};
    pane.title = id == 1 ? "vim notes.txt" : "make test";
    app.terminals[id] = std::move(pane);
  }
  return app;
}

TEST(PaletteItems, LabelsShortcutsAndOrder) {
  App app = app_with_tabs();
  app.shells = {ShellProfile{"bash", "/bin/bash", {}, ProgramKind::Other}};
  const auto items = build_palette_items(app);
  ASSERT_FALSE(items.empty());
  const PaletteItem* new_tab = find_item(items, Command(CommandKind::NewTab));
  ASSERT_NE(new_tab, nullptr);
  EXPECT_EQ(new_tab->label, "Tab: New Tab");
  EXPECT_EQ(new_tab->shortcut, "Ctrl+Shift+T");
  EXPECT_EQ(items.front().command, Command(CommandKind::NewTab));

  // Commands count shells and tabs from 0, while shortcuts and labels count from 1: shell 0 gets
  // Ctrl+Shift+1, and tab index 1 is "Tab 2" with Alt+2.
  const PaletteItem* shell = find_item(items, Command::new_tab_with_shell(0));
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->label, "Tab: New Tab with bash");
  EXPECT_EQ(shell->shortcut, "Ctrl+Shift+1");
  EXPECT_LT(find_item(items, Command(CommandKind::Quit)), shell) << "registry rows come first";

  const PaletteItem* theme = find_item(items, Command::theme(ThemeId::Cyber));
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->label, "View: Theme: Cyber");
  EXPECT_EQ(theme->shortcut, std::nullopt);

  // The active tab is not offered; the other one is, by its pane's title.
  EXPECT_EQ(find_item(items, Command::select_tab(0)), nullptr);
  const PaletteItem* tab2 = find_item(items, Command::select_tab(1));
  ASSERT_NE(tab2, nullptr);
  EXPECT_EQ(tab2->label, "Tab: Go to Tab 2: make test");
  EXPECT_EQ(tab2->shortcut, "Alt+2");
  EXPECT_EQ(&items.back(), tab2);
}

TEST(PaletteItems, AgentPanesGetGoToRowsBetweenThemesAndTabs) {
  App app = app_with_tabs();
  // These panes land at tab indexes 2 and 3, which the labels show as tab 3 and tab 4.
  for (std::uint64_t id : {3, 4}) {
    Tab tab;
    tab.panes = PaneGrid::single(id);
    tab.focused = id;
    app.tabs.push_back(tab);
    TerminalPane pane;
    pane.id = id;
    pane.profile = ShellProfile{"bash", "/bin/bash", {}, ProgramKind::Other};
    pane.agent = id == 3 ? AgentKind::Claude : AgentKind::Codex;
    // Only the last part of the folder, shop or shop-wt, appears in the label.
    pane.reported_folder = id == 3 ? "/home/me/shop" : "/home/me/shop-wt";
    app.terminals[id] = std::move(pane);
  }
  const auto items = build_palette_items(app);
  const auto go_to = [&](std::uint64_t id) {
    return find_item(items, Command::with_key(CommandKind::GoToTerminal, id));
  };
  // Plain shells are not agents and get no row.
  EXPECT_EQ(go_to(1), nullptr);
  EXPECT_EQ(go_to(2), nullptr);
  const PaletteItem* claude = go_to(3);
  const PaletteItem* codex = go_to(4);
  ASSERT_NE(claude, nullptr);
  ASSERT_NE(codex, nullptr);
  EXPECT_EQ(claude->label, "AI: Go to Claude Code \u2014 shop (tab 3)");
  EXPECT_EQ(codex->label, "AI: Go to Codex \u2014 shop-wt (tab 4)");
  EXPECT_LT(find_item(items, Command::theme(ThemeId::HighContrast)), claude);
  EXPECT_EQ(claude + 1, codex) << "in Mission Control's order";
  EXPECT_LT(codex, find_item(items, Command::select_tab(1)));
}

TEST(PaletteItems, DisabledCommandsAreLeftOut) {
  App app = app_with_tabs();
  // The tab keeps its row even though its pane can't be found; a dash stands where the title would
  // be.
  app.tabs[1].focused = 99;  // no such pane
  app.docker.containers = {Container{"c1", "web", "nginx", "running", "Up", ""}};
  const auto items = build_palette_items(app);
  const PaletteItem* tab2 = find_item(items, Command::select_tab(1));
  ASSERT_NE(tab2, nullptr);
  EXPECT_EQ(tab2->label, "Tab: Go to Tab 2: \u2014");
  // Commands carry a number, not text, so the container's id has to go through container_key to
  // find its rows. As the container is running, Stop is offered and Start is not.
  const std::uint64_t key = container_key("c1");
  EXPECT_EQ(find_item(items, Command::with_key(CommandKind::DockerStart, key)), nullptr);
  const PaletteItem* stop = find_item(items, Command::with_key(CommandKind::DockerStop, key));
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->label, "Docker: Stop web (nginx, Up)");
  // Nothing found: no agent starts, no docker refresh, no ssh tabs.
  EXPECT_EQ(find_item(items, Command::start_agent(kAgentClaude, false)), nullptr);
  EXPECT_EQ(find_item(items, Command(CommandKind::DockerRefresh)), nullptr);
  // Checks the rule for the whole list, beyond the commands named above.
  for (const PaletteItem& i : items) EXPECT_TRUE(command_enabled(app, i.command)) << i.label;
}

}  // namespace
}  // namespace brisklane::app
