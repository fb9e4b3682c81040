/*
 * Checks the command layer against App values built by hand: the row table, the registry, the
 * bindable list, the palette, and the rules for when a command is enabled and how it is labelled.
 * Most tests fill in just the App fields a rule reads, then query it through command_enabled or
 * command_label, often starting from a text id. The workspace helper supplies tabs and panes where
 * a rule depends on them. Each test builds its own App, but the current theme is global to the
 * process, so the test that changes it puts it back.
 */
#include "app/workspace/commands.hpp"
#include "app/command_table.hpp"
#include "app/registry.hpp"

#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/keymap.hpp"
#include "app/palette/palette.hpp"
#include "app/style/theme.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace brisklane::app {
namespace {

using K = CommandKind;

// A workspace of tabs; each inner list holds the pane ids of one tab, the
// first of them focused. Every pane is a live bash in /home/u/proj<id>.
App workspace(const std::vector<std::vector<std::uint64_t>>& tabs) {
  App app;
  for (const auto& ids : tabs) {
    Tab tab;
    // The inner list must not be empty, since front() is read here and again for the focus. prev
    // holds the node built so far, and each further pane wraps it in a new split: {1, 2, 3}
    // becomes split(split(1, 2), 3).
    std::uint64_t prev = tab.panes.add_leaf(ids.front());
    for (std::size_t i = 1; i < ids.size(); ++i) {
      prev = tab.panes.add_split(SplitAxis::SideBySide, 0.5f, prev, tab.panes.add_leaf(ids[i]));
    }
    // After the loop prev is the outermost split, or the lone leaf for a single pane, so the root
    // can only be set now.
    tab.panes.set_root(prev);
    tab.focused = ids.front();
    app.tabs.push_back(std::move(tab));
    for (std::uint64_t id : ids) {
      TerminalPane pane;
      // The map key, the pane's own id and the leaf in the tree must agree. Ids must also differ
      // between tabs, or a later pane replaces an earlier one in the map.
      pane.id = id;
      pane.profile.name = "bash";
      pane.profile.program = "/bin/bash";
      pane.start_folder = "/home/u/proj" + std::to_string(id);
      app.terminals[id] = std::move(pane);
    }
  }
  return app;
}

// Every kind, its payload zero.
std::vector<Command> one_of_each_kind() {
  std::vector<Command> out;
  for (std::size_t i = 0; i < kCommandKindCount; ++i) out.push_back(Command(CommandKind(i)));
  return out;
}

TEST(CommandTable, EveryRowHasATitleACategoryAndHandlers) {
  const std::set<std::string_view> categories = {
      "View",   "Tab",  "Pane",     "Terminal", "AI",     "Edit", "Explorer",
      "Viewer", "Help", "Settings", "Git",      "Docker", "App"};
  // Nothing is configured here, so a payload of zero points at no shell, host or container. Labels
  // must still come out non-empty, which exercises the fallback to the plain title.
  const App app;
  for (const Command& c : one_of_each_kind()) {
    SCOPED_TRACE(command_id(c));
    const CommandRow& row = command_row(c.kind);
    // A row that reports another kind would hand this command the wrong handlers and title.
    EXPECT_EQ(row.kind, c.kind);
    EXPECT_FALSE(command_title(c).empty());
    EXPECT_TRUE(categories.contains(command_category(c))) << command_category(c);
    EXPECT_FALSE(command_label(app, c).empty());
    EXPECT_TRUE(row.enabled && row.run && row.label);
  }
}

// The palette shows "{category}: {label}" for every row it offers, the
// payload-carrying ones included.
TEST(CommandTable, EveryPaletteRowIsLabelledAndRunnable) {
  // Each field set below makes one family of palette rows appear. The second tab gives SelectTab a
  // target that is not already active.
  App app = workspace({{1, 2}, {3}});
  app.shells = {ShellProfile{"bash", "/bin/bash", {}, ProgramKind::Other}};
  app.ssh_program = "/usr/bin/ssh";
  app.ssh_hosts = {SshHost{"box", "box.example.net", "me", "2222"}};
  app.docker_program = "/usr/bin/docker";
  // One running and one exited container, because DockerShell is offered for the first and
  // DockerStart for the second.
  app.docker.containers = {Container{"aaa", "web", "nginx", "running", "Up", ""},
                           Container{"bbb", "db", "postgres", "exited", "Exited (0)", ""}};
  app.agents.installs = {AgentInstall{AgentKind::Claude, AgentInstall::Found::WithoutVersion,
                                      "/usr/local/bin/claude"}};
  app.terminals[3].agent = AgentKind::Claude;
  app.settings_path = "/home/u/.config/Brisklane/settings.toml";
  const auto items = build_palette_items(app);
  std::set<CommandKind> kinds;
  for (const PaletteItem& item : items) {
    SCOPED_TRACE(item.label);
    const std::string prefix = std::string(command_category(item.command)) + ": ";
    // Fatal, because the size check below means something only once the prefix is known to be
    // there: a longer label then has text after "Docker: " or its like.
    ASSERT_TRUE(item.label.starts_with(prefix));
    EXPECT_GT(item.label.size(), prefix.size());
    EXPECT_TRUE(command_enabled(app, item.command));
    EXPECT_NE(command_row(item.command.kind).run, nullptr);
    kinds.insert(item.command.kind);
  }
  // The loop above would pass on an empty palette. These kinds prove that the fields set up front
  // really produced their rows.
  for (K k : {K::NewTabWithShell, K::NewSshTab, K::SelectTab, K::StartAgent, K::GoToTerminal,
              K::DockerShell, K::DockerStart, K::Theme, K::Quit}) {
    EXPECT_TRUE(kinds.contains(k)) << command_id(Command(k));
  }
}

// A built-in chord may be rebound by name in [keys]: its command has an id
// that reads back to it, and that id is one the parser accepts.
TEST(CommandTable, EveryDefaultChordNamesABindableCommand) {
  const auto bindable = bindable_commands();
  for (const KeyBinding& b : default_key_bindings()) {
    const std::string id = command_id(b.command);
    SCOPED_TRACE(id);
    // An id that fails to parse gives an empty optional, which compares unequal to the command, so
    // no separate has_value check is needed.
    EXPECT_EQ(command_from_id(id), b.command);
    // The search compares whole commands, payload included, so a chord for a numbered tab needs
    // that very number in the list.
    EXPECT_NE(std::find(bindable.begin(), bindable.end(), b.command), bindable.end());
  }
}

// Registry entries are whole commands: no two alike, each named by its id.
TEST(CommandRegistry, EntriesAreDistinctAndRoundTrip) {
  const auto registry = command_registry();
  for (std::size_t i = 0; i < registry.size(); ++i) {
    EXPECT_EQ(command_from_id(command_id(registry[i])), registry[i]) << i;
    // Stopping at j < i compares each pair once and keeps an entry from being compared with
    // itself.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(registry[i], registry[j]) << i << " " << j;
  }
}

// The title depends on the payload as well as the kind, so the table row alone is not enough to
// name these four commands.
TEST(CommandRegistry, FocusPaneTitlesFollowTheDirection) {
  EXPECT_EQ(command_title(Command::focus_pane(PaneDirection::Left)), "Focus Pane Left");
  EXPECT_EQ(command_title(Command::focus_pane(PaneDirection::Right)), "Focus Pane Right");
  EXPECT_EQ(command_title(Command::focus_pane(PaneDirection::Up)), "Focus Pane Up");
  EXPECT_EQ(command_title(Command::focus_pane(PaneDirection::Down)), "Focus Pane Down");
}

// Title and address are separate strings. Requiring the same domain in both keeps the shown name
// from drifting away from the page that opens.
TEST(CommandRegistry, WebsiteTitleNamesTheSiteItOpens) {
  const std::string title(command_title(Command(CommandKind::Website)));
  EXPECT_NE(title.find(kWebsiteDomain), std::string::npos);
  EXPECT_NE(std::string(kWebsiteUrl).find(kWebsiteDomain), std::string::npos);
}

TEST(CommandRegistry, ListsTheSeventyOnePayloadFreeCommandsInOrder) {
  // The comparison covers order as well as content, so adding, removing or moving a registry entry
  // means editing this list. FocusPane fills four entries, one for each direction, while themes,
  // shells, tabs and agents are absent because the registry does not list them.
  const std::vector<std::string> expected = {"new_tab",
                                             "split_right",
                                             "split_down",
                                             "close_pane",
                                             "close_tab",
                                             "next_tab",
                                             "previous_tab",
                                             "toggle_pane_zoom",
                                             "focus_pane_left",
                                             "focus_pane_right",
                                             "focus_pane_up",
                                             "focus_pane_down",
                                             "restart_shell",
                                             "clear_scrollback",
                                             "previous_command",
                                             "next_command",
                                             "copy_last_output",
                                             "insert_last_output_into_agent",
                                             "scroll_to_top",
                                             "scroll_to_bottom",
                                             "scroll_page_up",
                                             "scroll_page_down",
                                             "copy",
                                             "paste",
                                             "find_in_terminal",
                                             "zoom_in",
                                             "zoom_out",
                                             "zoom_reset",
                                             "toggle_explorer",
                                             "toggle_viewer",
                                             "view_selected_file",
                                             "toggle_monitor",
                                             "keyboard_shortcuts",
                                             "explorer_toggle_hidden",
                                             "explorer_toggle_follow",
                                             "explorer_refresh",
                                             "explorer_parent",
                                             "explorer_open_selected",
                                             "explorer_go_to_folder",
                                             "insert_selected_path",
                                             "copy_selected_path",
                                             "new_tab_in_selected_folder",
                                             "open_settings",
                                             "reload_settings",
                                             "mission_control",
                                             "toggle_ai_panel",
                                             "ai_refresh",
                                             "prompt_studio",
                                             "prompt_studio_dock",
                                             "open_prompts_folder",
                                             "toggle_git_panel",
                                             "git_refresh",
                                             "git_history",
                                             "git_dashboard",
                                             "agent_worktree",
                                             "git_commit",
                                             "git_stage_all",
                                             "git_unstage_all",
                                             "git_trust_repository",
                                             "git_toggle_remote_branches",
                                             "insert_prompt",
                                             "copy_prompt",
                                             "reload_prompts",
                                             "compare_worktrees",
                                             "compare_swap",
                                             "compare_open_tests",
                                             "compare_insert_prompt",
                                             "about",
                                             "website",
                                             "docker_refresh",
                                             "quit"};
  std::vector<std::string> got;
  for (const Command& c : command_registry()) got.push_back(command_id(c));
  EXPECT_EQ(got, expected);
}

TEST(CommandRegistry, BindableCommandsExcludeItemCommands) {
  std::set<std::string> ids;
  for (const Command& c : bindable_commands()) ids.insert(command_id(c));
  // The set drops repeats, so equal sizes mean that no two bindable commands share an id.
  EXPECT_EQ(ids.size(), bindable_commands().size()) << "duplicates";
  // The sum is 99: the 71 registry entries, the command palette, five themes, nine numbered
  // shells, nine numbered tabs, and two agents each with and without a split.
  EXPECT_EQ(ids.size(), 71u + 1 + 5 + 9 + 9 + 4);
  for (const char* id : {"command_palette", "theme_high_contrast", "new_tab_with_shell_9",
                         "select_tab_1", "start_codex_split", "quit"}) {
    EXPECT_TRUE(ids.count(id)) << id;
  }
  // Item commands are left out because their id does not say which item is meant. The numbered
  // forms stop at 9 even though the parser accepts higher numbers, such as new_tab_with_shell_12.
  for (const char* id :
       {"new_ssh_tab", "close_tab_at", "go_to_terminal", "terminal_folder", "terminal_git",
        "stop_terminal", "remove_worktree", "worktree_terminal", "docker_shell", "docker_logs",
        "docker_start", "docker_stop", "new_tab_with_shell_10", "select_tab_10"}) {
    EXPECT_FALSE(ids.count(id)) << id;
  }
}

// A misspelt id fails the test here. Without that check it would merely return false and quietly
// satisfy every EXPECT_FALSE. The && also keeps an empty optional from being dereferenced.
bool enabled(const App& app, const char* id) {
  auto c = command_from_id(id);
  EXPECT_TRUE(c.has_value()) << id;
  return c && command_enabled(app, *c);
}

TEST(CommandEnabled, AlwaysEnabledWithAnEmptyWorkspace) {
  const App app;
  for (const char* id :
       {"command_palette", "new_tab", "zoom_in", "toggle_explorer", "keyboard_shortcuts",
        "mission_control", "git_dashboard", "theme_cyber", "about", "website", "quit"}) {
    EXPECT_TRUE(enabled(app, id)) << id;
  }
  // Each of these lacks something the empty App does not have: a tab or pane, a settings path, the
  // docker program or an installed agent.
  for (const char* id : {"close_tab", "close_pane", "split_right", "next_tab", "paste",
                         "toggle_pane_zoom", "focus_pane_left", "open_settings", "docker_refresh",
                         "start_claude_code", "select_tab_1"}) {
    EXPECT_FALSE(enabled(app, id)) << id;
  }
}

TEST(CommandEnabled, TabsAndPanes) {
  App one = workspace({{1}});
  // With a single tab, moving to the next or previous one would lead back to the same tab.
  EXPECT_FALSE(enabled(one, "next_tab"));
  EXPECT_FALSE(enabled(one, "previous_tab"));
  EXPECT_FALSE(enabled(one, "toggle_pane_zoom"));
  for (const char* id :
       {"focus_pane_left", "focus_pane_right", "focus_pane_up", "focus_pane_down"}) {
    EXPECT_FALSE(enabled(one, id)) << id;
  }
  EXPECT_FALSE(enabled(one, "select_tab_1")) << "the active tab";

  App two = workspace({{1, 2}, {3}});
  EXPECT_TRUE(enabled(two, "next_tab"));
  EXPECT_TRUE(enabled(two, "toggle_pane_zoom"));
  // The two panes sit side by side, yet focusing down is enabled, so the rule does not ask for a
  // pane lying in that direction.
  EXPECT_TRUE(enabled(two, "focus_pane_down"));
  EXPECT_FALSE(enabled(two, "select_tab_1"));
  EXPECT_TRUE(enabled(two, "select_tab_2"));
  EXPECT_FALSE(enabled(two, "select_tab_3")) << "index equal to the tab count";
  // This payload is a zero-based index, unlike the number in an id: with two tabs, 1 is the last
  // valid value and 2 is past the end.
  EXPECT_TRUE(command_enabled(two, Command::close_tab_at(1)));
  EXPECT_FALSE(command_enabled(two, Command::close_tab_at(2)));
  // The second tab holds only pane 3. Zoom looks at the active tab, so the split in the first one
  // no longer counts.
  two.active_tab = 1;
  EXPECT_FALSE(enabled(two, "toggle_pane_zoom"));
}

TEST(CommandEnabled, PaneWithoutASession) {
  // The shell either never started or has ended. Both must give the same answers.
  for (auto state : {PaneState{PaneState::StartFailed{"no such program"}},
                     PaneState{PaneState::Exited{true, 1}}}) {
    App app = workspace({{1}});
    app.terminals[1].state = state;
    // Layout commands and a restart stay available, so a dead pane can still be closed, split or
    // revived.
    for (const char* id :
         {"close_tab", "close_pane", "split_right", "split_down", "restart_shell"}) {
      EXPECT_TRUE(enabled(app, id)) << id;
    }
    // These act on a session's screen or input, which a dead pane does not offer.
    for (const char* id :
         {"scroll_to_top", "scroll_to_bottom", "scroll_page_up", "scroll_page_down",
          "clear_scrollback", "paste", "find_in_terminal", "copy"}) {
      EXPECT_FALSE(enabled(app, id)) << id;
    }
  }
  // The same workspace with a live pane turns paste and find on, which shows that the pane state
  // was what disabled them above.
  App live = workspace({{1}});
  EXPECT_TRUE(enabled(live, "paste"));
  EXPECT_TRUE(enabled(live, "find_in_terminal"));
}

TEST(CommandEnabled, ShellsHostsAndAgents) {
  App app;
  app.shells = {ShellProfile{"bash", "/bin/bash", {}, ProgramKind::Other}};
  EXPECT_TRUE(command_enabled(app, Command::new_tab_with_shell(0)));
  // One shell is known, so index 0 is the last valid one.
  EXPECT_FALSE(command_enabled(app, Command::new_tab_with_shell(1)));
  // The hosts are left at their defaults because only their number and the ssh program decide
  // whether the command is enabled.
  app.ssh_hosts.resize(2);
  EXPECT_FALSE(command_enabled(app, Command::new_ssh_tab(0))) << "no ssh program";
  app.ssh_program = "/usr/bin/ssh";
  EXPECT_TRUE(command_enabled(app, Command::new_ssh_tab(1)));
  EXPECT_FALSE(command_enabled(app, Command::new_ssh_tab(2)));

  // An install found without a version still counts as usable, while an entry marked Missing does
  // not, although it is in the list.
  app.agents.installs = {
      AgentInstall{AgentKind::Claude, AgentInstall::Found::WithoutVersion, "/usr/local/bin/claude"},
      AgentInstall{AgentKind::Codex, AgentInstall::Found::Missing}};
  EXPECT_TRUE(enabled(app, "start_claude_code"));
  // The split form is enabled even though this App has no tabs at all.
  EXPECT_TRUE(enabled(app, "start_claude_code_split"));
  EXPECT_FALSE(enabled(app, "start_codex"));
  EXPECT_FALSE(enabled(app, "start_codex_split"));
}

TEST(CommandEnabled, SettingsAndExplorer) {
  App app;
  EXPECT_FALSE(enabled(app, "open_settings"));
  EXPECT_FALSE(enabled(app, "open_prompts_folder"));
  app.settings_path = "/home/u/.config/Brisklane/settings.toml";
  EXPECT_TRUE(enabled(app, "reload_settings"));
  // The prompts folder follows the same field: it was disabled above and becomes available once
  // the settings path is known.
  EXPECT_TRUE(enabled(app, "open_prompts_folder"));

  app.explorer.tree.root = "/home/u";
  // A root alone is not enough, since the explorer must also be the panel on show.
  EXPECT_FALSE(enabled(app, "explorer_refresh")) << "explorer not shown";
  EXPECT_FALSE(enabled(app, "explorer_parent"));
  app.side_panel = SidePanel::Explorer;
  EXPECT_TRUE(enabled(app, "explorer_refresh"));
  EXPECT_TRUE(enabled(app, "explorer_parent"));
  // The filesystem root has no parent to go up to.
  app.explorer.tree.root = "/";
  EXPECT_FALSE(enabled(app, "explorer_parent"));
}

TEST(CommandEnabled, ContainersByKeyAndExactState) {
  App app;
  // Only the exact state "running" counts as running. "Running" and "running " differ by case and
  // by a trailing space, so both are treated as stopped: they can be started, but not stopped or
  // entered.
  app.docker.containers = {Container{"aaa", "web", "nginx", "running", "Up 2 hours", ""},
                           Container{"bbb", "db", "postgres", "Running", "Up", ""},
                           Container{"ccc", "cache", "redis", "running ", "Up", ""},
                           Container{"ddd", "old", "busybox", "exited", "Exited (0)", ""}};
  auto cmd = [](CommandKind k, const char* id) { return Command::with_key(k, container_key(id)); };
  EXPECT_TRUE(command_enabled(app, cmd(CommandKind::DockerShell, "aaa")));
  EXPECT_TRUE(command_enabled(app, cmd(CommandKind::DockerStop, "aaa")));
  EXPECT_FALSE(command_enabled(app, cmd(CommandKind::DockerStart, "aaa")));
  for (const char* id : {"bbb", "ccc", "ddd"}) {
    EXPECT_TRUE(command_enabled(app, cmd(CommandKind::DockerStart, id))) << id;
    EXPECT_FALSE(command_enabled(app, cmd(CommandKind::DockerShell, id))) << id;
    EXPECT_FALSE(command_enabled(app, cmd(CommandKind::DockerStop, id))) << id;
    // Logs are offered in any state, as a stopped container may still have output to read.
    EXPECT_TRUE(command_enabled(app, cmd(CommandKind::DockerLogs, id))) << id;
  }
  // The brackets hold the image and the status text, not the state word that decides whether the
  // command is enabled.
  EXPECT_EQ(command_label(app, cmd(CommandKind::DockerShell, "aaa")),
            "Open Shell in web (nginx, Up 2 hours)");
  EXPECT_EQ(command_label(app, cmd(CommandKind::DockerLogs, "ddd")),
            "Follow Logs of old (busybox, Exited (0))");
  EXPECT_EQ(command_label(app, cmd(CommandKind::DockerStart, "ddd")),
            "Start old (busybox, Exited (0))");
  EXPECT_EQ(command_label(app, cmd(CommandKind::DockerStop, "aaa")),
            "Stop web (nginx, Up 2 hours)");
  for (auto k : {CommandKind::DockerShell, CommandKind::DockerLogs, CommandKind::DockerStart,
                 CommandKind::DockerStop}) {
    // No container has this key, as happens when one disappears while a command for it is still
    // around. The command turns off and its label falls back to the title.
    const Command gone = cmd(k, "zzz");
    EXPECT_FALSE(command_enabled(app, gone));
    EXPECT_EQ(command_label(app, gone), command_title(gone));
  }
  // Refreshing depends on the docker program being known, not on the containers already listed.
  EXPECT_FALSE(enabled(app, "docker_refresh"));
  app.docker_program = "/usr/bin/docker";
  EXPECT_TRUE(enabled(app, "docker_refresh"));
}

TEST(CommandLabel, PayloadForms) {
  App app = workspace({{1}, {2, 3}});
  app.shells = {ShellProfile{"Zsh", "/bin/zsh", {}, ProgramKind::Other}};
  // The second host has only a name, to show what the label does when address, user and port are
  // empty.
  app.ssh_hosts = {SshHost{"box", "box.example.net", "me", "2222"}, SshHost{"plain"}};
  app.terminals[3].agent = AgentKind::Codex;
  // A folder reported by the shell wins over the start folder, so pane 2 is labelled "site" and
  // not "proj2". The trailing slash must not leave the name empty.
  app.terminals[2].reported_folder = "/srv/site/";

  EXPECT_EQ(command_label(app, Command::new_tab_with_shell(0)), "New Tab with Zsh");
  // Only one shell exists, so index 1 falls back to the title instead of reading past the end of
  // the list.
  EXPECT_EQ(command_label(app, Command::new_tab_with_shell(1)), "New Tab with Shell");
  EXPECT_EQ(command_label(app, Command::new_ssh_tab(0)),
            "New SSH Tab: box (me@box.example.net:2222)");
  // Without an address the name stands in for it, and the user and port parts are left out.
  EXPECT_EQ(command_label(app, Command::new_ssh_tab(1)), "New SSH Tab: plain (plain)");
  EXPECT_EQ(command_label(app, Command::new_ssh_tab(2)), "New SSH Tab");
  EXPECT_EQ(command_label(app, Command::start_agent(kAgentClaude, false)),
            "Start Claude Code in Project");
  EXPECT_EQ(command_label(app, Command::start_agent(kAgentCodex, true)), "Start Codex in Split");
  // Tab numbers in labels count from 1, so the pane in tabs[0] is shown as tab 1.
  EXPECT_EQ(command_label(app, Command::with_key(CommandKind::GoToTerminal, 1)),
            "Go to bash \u2014 proj1 (tab 1)");
  EXPECT_EQ(command_label(app, Command::with_key(CommandKind::GoToTerminal, 2)),
            "Go to bash \u2014 site (tab 2)");
  // A running agent replaces the profile name, hence "Codex" where the shell is bash.
  EXPECT_EQ(command_label(app, Command::with_key(CommandKind::GoToTerminal, 3)),
            "Go to Codex \u2014 proj3 (tab 2)");
  EXPECT_EQ(command_label(app, Command::with_key(CommandKind::GoToTerminal, 9)), "Go to Terminal");
  EXPECT_EQ(command_label(app, Command(CommandKind::Quit)), "Quit Brisklane");
}

TEST(CommandLabel, CurrentThemeIsMarked) {
  const App app;
  // The current theme lives outside App, so it is saved here and restored at the end to keep later
  // tests unaffected.
  const ThemeId before = current_theme();
  set_current_theme(ThemeId::Arctic);
  for (ThemeId id : settings::kAllThemes) {
    const std::string label = command_label(app, Command::theme(id));
    // Comparing the two booleans checks both directions: Arctic must carry the mark and the other
    // themes must not.
    EXPECT_EQ(label.ends_with(" (current)"), id == ThemeId::Arctic) << label;
  }
  EXPECT_EQ(command_label(app, Command::theme(ThemeId::HighContrast)), "Theme: High Contrast");
  EXPECT_EQ(command_label(app, Command::theme(ThemeId::Arctic)), "Theme: Arctic (current)");
  // The checks above are not fatal, so this line is reached even when one fails.
  set_current_theme(before);
}

}  // namespace
}  // namespace brisklane::app
