/*
 * Checks which commands the menu bar offers, in what order, and how they look once drawn. The
 * first tests call menu_list with plain counts and a flag, so the layout is compared without an
 * App. The next ones fill an App through rebuild_menus and read it back with menu_items, which
 * turns entries into labels, shortcuts and enabled flags. The last ones go through build_menus,
 * which also loads SSH hosts from a configuration file. Menus and entries are addressed by
 * position, so adding or moving an entry shifts the indexes and sizes expected here.
 */
#include "app/menus/menus.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/app.hpp"
#include "app/keymap.hpp"
#include "app/style/theme.hpp"

#include <string>
#include <vector>

namespace brisklane::app {
namespace {

// A menu as ids, "—" for a separator.
std::vector<std::string> ids(const Menu& menu) {
  std::vector<std::string> out;
  // An entry without a value is a separator. The id drops the host index of an SSH command, so
  // three hosts all come out as "new_ssh_tab" and a test that cares which host is meant has to
  // compare the Command itself.
  for (const auto& entry : menu.items) out.push_back(entry ? command_id(*entry) : "\u2014");
  return out;
}

// The part of the File menu that stays the same whatever shells or hosts exist. It starts with a
// separator, which divides it from the variable section above. Its 12 entries plus "new_tab" make
// the 13 that the size checks below call fixed.
const std::vector<std::string> kFileTail = {"\u2014",
                                            "insert_selected_path",
                                            "copy_selected_path",
                                            "new_tab_in_selected_folder",
                                            "\u2014",
                                            "close_pane",
                                            "close_tab",
                                            "\u2014",
                                            "open_settings",
                                            "reload_settings",
                                            "\u2014",
                                            "quit"};

TEST(Menus, BarOrderAndFixedMenus) {
  // The arguments are the number of shells, whether ssh is present, and the number of hosts. Zeros
  // suffice here because just the File menu depends on them in these tests, and its contents are
  // checked separately.
  const auto menus = menu_list(0, false, 0);
  // A fatal check, since the lines below index up to menus[6] and would read past the end of a
  // shorter list.
  ASSERT_EQ(menus.size(), 7u);
  std::vector<std::string> names;
  for (const Menu& m : menus) names.push_back(m.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"File", "Edit", "View", "Terminal", "AI", "Git", "Help"}));

  const std::string s = "\u2014";
  EXPECT_EQ(ids(menus[1]), (std::vector<std::string>{"copy", "paste", s, "find_in_terminal", s,
                                                     "clear_scrollback"}));
  EXPECT_EQ(ids(menus[2]), (std::vector<std::string>{"command_palette",
                                                     s,
                                                     "toggle_explorer",
                                                     "toggle_viewer",
                                                     "view_selected_file",
                                                     "toggle_monitor",
                                                     "explorer_toggle_hidden",
                                                     "explorer_toggle_follow",
                                                     "explorer_refresh",
                                                     "explorer_parent",
                                                     "explorer_open_selected",
                                                     "explorer_go_to_folder",
                                                     s,
                                                     "zoom_in",
                                                     "zoom_out",
                                                     "zoom_reset",
                                                     s,
                                                     "theme_midnight",
                                                     "theme_graphite",
                                                     "theme_arctic",
                                                     "theme_cyber",
                                                     "theme_high_contrast",
                                                     s,
                                                     "next_tab",
                                                     "previous_tab"}));
  EXPECT_EQ(ids(menus[3]), (std::vector<std::string>{"split_right",
                                                     "split_down",
                                                     "toggle_pane_zoom",
                                                     s,
                                                     "focus_pane_left",
                                                     "focus_pane_right",
                                                     "focus_pane_up",
                                                     "focus_pane_down",
                                                     s,
                                                     "scroll_to_top",
                                                     "scroll_to_bottom",
                                                     "scroll_page_up",
                                                     "scroll_page_down",
                                                     s,
                                                     "previous_command",
                                                     "next_command",
                                                     "copy_last_output",
                                                     s,
                                                     "restart_shell",
                                                     s,
                                                     "docker_refresh"}));
  EXPECT_EQ(ids(menus[4]),
            (std::vector<std::string>{"mission_control", "toggle_ai_panel", "ai_refresh", s,
                                      "start_claude_code", "start_codex", "start_claude_code_split",
                                      "start_codex_split", s, "prompt_studio", "prompt_studio_dock",
                                      "insert_prompt", "copy_prompt", "reload_prompts",
                                      "open_prompts_folder", s, "insert_last_output_into_agent"}));
  EXPECT_EQ(ids(menus[5]),
            (std::vector<std::string>{
                "git_dashboard", "agent_worktree", "compare_worktrees", "toggle_git_panel",
                "git_refresh", s, "git_history", s, "git_stage_all", "git_unstage_all",
                "git_commit", "git_toggle_remote_branches", "git_trust_repository", s,
                "compare_swap", "compare_open_tests", "compare_insert_prompt"}));
  EXPECT_EQ(ids(menus[6]), (std::vector<std::string>{"keyboard_shortcuts", s, "about", "website"}));
  // Sizes count separators too: Edit has four commands and two separators, giving 6.
  EXPECT_EQ(menus[1].items.size(), 6u);
  EXPECT_EQ(menus[2].items.size(), 25u);
  EXPECT_EQ(menus[3].items.size(), 21u);
  EXPECT_EQ(menus[4].items.size(), 17u);
  EXPECT_EQ(menus[5].items.size(), 17u);
  EXPECT_EQ(menus[6].items.size(), 4u);
}

TEST(Menus, FileMenuWithShellsAndHosts) {
  const auto menus = menu_list(2, true, 3);
  const Menu& file = menus[0];
  // 13 fixed entries, 2 shells, a separator and 3 hosts.
  ASSERT_EQ(file.items.size(), 13u + 2 + 1 + 3);
  std::vector<std::string> want = {"new_tab",    "new_tab_with_shell_1", "new_tab_with_shell_2",
                                   "\u2014",     "new_ssh_tab",          "new_ssh_tab",
                                   "new_ssh_tab"};
  want.insert(want.end(), kFileTail.begin(), kFileTail.end());
  EXPECT_EQ(ids(file), want);
  // Hosts start at index 4, after "new_tab", two shells and a separator. Host indexes count from
  // 0, while the shell ids above count from 1.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(file.items[4 + i], Command::new_ssh_tab(i));
}

TEST(Menus, NoSshSectionWithoutTheProgramOrHosts) {
  // Each pair lacks one of the two conditions: hosts without the program, then the program without
  // hosts. Either way the separator before the hosts must go as well, or two separators would
  // stand together ahead of the fixed tail.
  for (auto [ssh, hosts] : std::vector<std::pair<bool, std::size_t>>{{false, 3}, {true, 0}}) {
    // Taken as a copy because the list is a temporary of this statement; a reference to its first
    // element would dangle on the next line.
    const Menu file = menu_list(1, ssh, hosts)[0];
    std::vector<std::string> want = {"new_tab", "new_tab_with_shell_1"};
    want.insert(want.end(), kFileTail.begin(), kFileTail.end());
    // The streamed pair tells which case failed, as both run through this same line.
    EXPECT_EQ(ids(file), want) << ssh << " " << hosts;
  }
}

TEST(MenuItems, LabelsShortcutsAndEnabledFlags) {
  App app;
  // The bindings are set first so that the shortcut texts expected below have something to come
  // from.
  app.key_map = default_key_bindings();
  rebuild_menus(app, app);
  ASSERT_EQ(app.menus.size(), 7u);
  const auto file = menu_items(app, 0);
  ASSERT_EQ(file.size(), 13u);
  EXPECT_EQ(file[0], (MenuItem{"New Tab", "Ctrl+Shift+T", Command(CommandKind::NewTab), true}));
  EXPECT_EQ(file[1], MenuItem{});  // a separator
  // With no tab there is nothing to close; the item is listed all the same.
  EXPECT_EQ(file[6],
            (MenuItem{"Close Pane", "Ctrl+Shift+W", Command(CommandKind::ClosePane), false}));
  const auto git = menu_items(app, 5);
  // Index 10 counts the two separators at 5 and 7. The command is confirmed before the flag and
  // label, so a shifted menu fails here and not with a puzzling label. Like Close Pane, a disabled
  // commit keeps its slot.
  ASSERT_EQ(git[10].command, Command(CommandKind::GitCommit));
  EXPECT_FALSE(git[10].enabled);
  EXPECT_EQ(git[10].label, "Commit Staged Changes");
  // Valid menu indexes are 0 to 6; one past the end yields an empty list.
  EXPECT_TRUE(menu_items(app, 7).empty());
}

TEST(MenuItems, CurrentThemeIsMarkedWhenDrawn) {
  App app;
  rebuild_menus(app, app);
  // The current theme is shared outside the App, so it is saved here and put back at the end to
  // keep later tests unaffected. The checks between are non-fatal, which lets a failed one still
  // reach the restore.
  const ThemeId before = current_theme();
  set_current_theme(ThemeId::Graphite);
  auto view = menu_items(app, 2);
  EXPECT_EQ(view[18].label, "Theme: Graphite (current)");
  set_current_theme(ThemeId::Cyber);
  // The menus are not rebuilt after the theme changes; asking for the items again is enough to
  // move the mark from index 18 to index 20.
  view = menu_items(app, 2);
  EXPECT_EQ(view[18].label, "Theme: Graphite");
  EXPECT_EQ(view[20].label, "Theme: Cyber (current)");
  set_current_theme(before);
}

// Gives each test a scratch directory for its configuration file and removes it afterwards.
class BuildMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path keeps the tests of this fixture from sharing a directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("brisklane-menus-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, so a failed removal
    // does not fail the test.
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

TEST_F(BuildMenus, LoadsHostsIntoTheFileMenu) {
  const auto config = dir_ / "config";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before build_menus reads it.
  std::ofstream(config) << "Host alpha\n  HostName alpha.example.org\n  User ann\n"
                           "Host beta\n  Port 2200\n";
  App app;
  app.ssh_program = "/usr/bin/ssh";
  build_menus(app, app, config);
  ASSERT_EQ(app.ssh_hosts.size(), 2u);
  EXPECT_TRUE(app.ssh_config_mtime.has_value());
  const auto file = menu_items(app, 0);
  ASSERT_EQ(file.size(), 13u + 1 + 2);
  EXPECT_EQ(file[2].label, "New SSH Tab: alpha (ann@alpha.example.org)");
  // Without a HostName the alias serves as the address, and without a User there is no "name@"
  // part. The port is shown for beta, which sets 2200, and left out for alpha, which sets none.
  EXPECT_EQ(file[3].label, "New SSH Tab: beta (beta:2200)");
  EXPECT_TRUE(file[3].enabled);

  // Without the ssh program the hosts are loaded but not listed.
  app.ssh_program.reset();
  build_menus(app, app, config);
  // Still two and not four: a second build replaces the hosts of the first.
  EXPECT_EQ(app.ssh_hosts.size(), 2u);
  EXPECT_EQ(app.menus[0].items.size(), 13u);
}

TEST_F(BuildMenus, UnusableConfigurationGivesNoHostsAndNoTime) {
  App app;
  app.ssh_program = "/usr/bin/ssh";
  // Stale hosts and a stale time are planted so that the first pass has to clear them, not merely
  // leave them empty.
  app.ssh_hosts.resize(3);
  app.ssh_config_mtime = std::filesystem::file_time_type::clock::now();
  // The cases are no path at all, a bare relative name, and a path in the scratch directory where
  // no file was created. The types are spelled out because a braced list in a range loop needs
  // elements of one type.
  for (std::optional<std::filesystem::path> config :
       {std::optional<std::filesystem::path>{}, std::optional<std::filesystem::path>{"config"},
        std::optional<std::filesystem::path>{dir_ / "missing"}}) {
    build_menus(app, app, config);
    EXPECT_TRUE(app.ssh_hosts.empty());
    EXPECT_FALSE(app.ssh_config_mtime.has_value());
    EXPECT_EQ(app.menus.size(), 7u);
    // The program is set throughout, so it is the empty host list that keeps the File menu at its
    // 13 fixed entries.
    EXPECT_EQ(app.menus[0].items.size(), 13u);
  }
}

}  // namespace
}  // namespace brisklane::app
