/*
 * Checks what state an App has after start-up and how settings change it later. Start-up tests
 * call boot() with a BootInputs built from fixed values and lambdas, or without arguments against
 * the real process environment, and look at the tabs, terminals and notices of the App it returns.
 * The later tests hand apply_settings a SettingsIo of lambdas and pass the result to handle_now,
 * so several loads can follow one another on a single App. The current theme lives outside any
 * App, so tests here that change it set Midnight again before they end.
 */
#include "app/boot.hpp"
#include "app/panes/operations.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "app/keymap.hpp"
#include "app/settings/apply_settings.hpp"
#include "app/subscriptions.hpp"
#include "app/update.hpp"

namespace brisklane::app {
namespace {

using settings::LayoutNode;
using settings::SavedSession;

// The empty third field is the argument list, which the ssh profile further down fills with "box".
ShellProfile shell(std::string name, std::string program) {
  return ShellProfile{std::move(name), std::move(program), {}, ProgramKind::Other};
}

// Inputs of a machine with bash and zsh, a settings file at /cfg/settings.toml
// with the given load result, and the given session; only /work and /home
// are local folders.
struct FakeMachine {
  settings::SettingsLoad load;
  // When empty, read_session returns nullopt and the three fields below are not looked at.
  std::optional<SavedSession> session;
  // What the session read says about a file it could not use.
  std::optional<std::string> unreadable;
  // The two outcomes of moving a bad session file aside: its new path, or the reason why it is
  // still in place.
  std::optional<std::filesystem::path> kept_as;
  std::optional<std::string> keep_error;
  // Counted inside the read_session lambda, so a test can show that the session was not even asked
  // for.
  int session_reads = 0;

  // Two of the lambdas capture this and read the fields when they are called. The FakeMachine must
  // therefore outlive the boot() call, and a test may change fields between two boots.
  BootInputs inputs() {
    BootInputs in;
    in.shells = {shell("Bash", "/bin/bash"), shell("Zsh", "/bin/zsh")};
    in.current_folder = "/home";
    in.settings_path = "/cfg/settings.toml";
    in.load_settings = [this](const std::filesystem::path&) { return load; };
    // Which time it is does not matter, only that there is one: boot reports that as
    // settings_mtime_known.
    in.file_mtime = [](const std::filesystem::path&) {
      return std::optional(std::filesystem::file_time_type{} + std::chrono::seconds(5));
    };
    in.read_session = [this](const std::filesystem::path&) {
      ++session_reads;
      std::optional<settings::SessionLoad> read;
      if (session) read = settings::SessionLoad{*session, unreadable, kept_as, keep_error};
      return read;
    };
    // Everything counts as local here, so a saved folder has to be turned down for another reason,
    // such as is_folder saying no.
    in.is_local_path = [](const std::filesystem::path&) { return true; };
    in.is_folder = [](const std::filesystem::path& p) { return p == "/work" || p == "/home"; };
    return in;
  }
};

// With nothing but a shell list, boot falls back to built-in values: "." as the start folder and a
// font size of 14, whose cell is 14 × 0.6 = 8.4 wide.
TEST(Boot, WithoutSettingsPathOpensOneTabWithDefaults) {
  BootInputs in;
  in.shells = {shell("Bash", "/bin/bash")};
  auto [app, task] = boot(in);
  EXPECT_EQ(app.settings, settings::Settings{});
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(app.tabs[0].focused, 1u);
  // Pane ids start at 1, and next_pane_id is the first one not yet handed out.
  EXPECT_EQ(app.next_pane_id, 2u);
  EXPECT_EQ(app.start_folder, std::filesystem::path("."));
  EXPECT_EQ(app.terminals.at(1).start_folder, std::filesystem::path("."));
  EXPECT_TRUE(app.window_focused);
  EXPECT_FALSE(app.side_panel);
  EXPECT_FLOAT_EQ(app.font_size, 14.0f);
  EXPECT_FLOAT_EQ(app.cell_width, 8.4f);
  EXPECT_FLOAT_EQ(app.line_height, 19.0f);
  EXPECT_EQ(app.terminal_palette, palette_of(ThemeId::Midnight).terminal);
  ASSERT_EQ(app.agents.installs.size(), 2u);
  EXPECT_EQ(app.agents.installs[0].kind, AgentKind::Claude);
  EXPECT_EQ(app.agents.installs[1].found, AgentInstall::Found::NotProbed);
  EXPECT_EQ(title(app), "Bash \u2014 Brisklane");
}

// Without a shell there is nothing to run in a pane, so no tab is made, a message takes its place,
// and the title has no shell name to show.
TEST(Boot, NoShellLeavesTheWorkspaceMessage) {
  auto [app, task] = boot(BootInputs{});
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_EQ(app.workspace_message, "No supported shell was found on this system.");
  EXPECT_EQ(title(app), "Brisklane");
}

TEST(Boot, RestoreSwitchedOffDoesNotReadTheSession) {
  FakeMachine m;
  m.load.settings.restore_session = false;
  // Two Zsh tabs differ from the default in both number and shell, so the single Bash tab below
  // can't have come from this session.
  m.session = SavedSession{{LayoutNode::pane("Zsh"), LayoutNode::pane("Zsh")}};
  auto [app, task] = boot(m.inputs());
  EXPECT_EQ(m.session_reads, 0);
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(app.terminals.at(app.tabs[0].focused).profile.name, "Bash");
}

TEST(Boot, AnUnusableSessionFileIsReportedOnce) {
  FakeMachine m;
  // Empty but present: a bad file is reported through the extra fields of SessionLoad, not by
  // returning nullopt.
  m.session = SavedSession{};
  m.unreadable = "it is not valid TOML (line 2, column 5)";
  m.kept_as = "/cfg/session.toml.bad";
  auto [app, task] = boot(m.inputs());
  EXPECT_EQ(app.notice,
            "The saved session could not be read (it is not valid TOML (line 2, column 5)); it was "
            "kept as session.toml.bad");
  // The bad file has been moved away, so a later save can't overwrite it and stays allowed.
  EXPECT_FALSE(app.session_save_blocked);
  EXPECT_EQ(app.tabs.size(), 1u);

  // Left in place, it must not be saved over.
  m.kept_as.reset();
  m.keep_error = "Directory not empty";
  auto [kept, _] = boot(m.inputs());
  EXPECT_TRUE(kept.session_save_blocked);
  EXPECT_NE(kept.notice->find("(Directory not empty)"), std::string::npos) << *kept.notice;
}

// A failed first load still opens a tab with default settings, and its problems are listed word
// for word. A failed reload, tested below, adds a remark to them instead.
TEST(Boot, BrokenSettingsFileGivesDefaultsAndItsProblem) {
  FakeMachine m;
  m.load.load_failed = true;
  m.load.problems = {"settings.toml line 3: expected a value"};
  auto [app, task] = boot(m.inputs());
  EXPECT_EQ(app.settings, settings::Settings{});
  EXPECT_EQ(app.settings_problems, m.load.problems);
  EXPECT_TRUE(app.settings_mtime_known);
  EXPECT_EQ(app.tabs.size(), 1u);
}

// Pane ids are handed out depth first, first child before second, and tab by tab: zsh gets 1, Bash
// 2, Gone 3 and the second tab's pane 4, which leaves 5 as the next id.
TEST(Boot, RestoresSplitLayoutsFoldersAndActiveTab) {
  FakeMachine m;
  SavedSession s;
  // True splits side by side and false stacks, as the axis checks below confirm.
  s.tabs.push_back(LayoutNode::split(true, 0.3f, LayoutNode::pane("zsh", "/work"),
                                     LayoutNode::split(false, 0.6f, LayoutNode::pane("Bash"),
                                                       LayoutNode::pane("Gone", "/nowhere"))));
  s.tabs.push_back(LayoutNode::pane("bash", "relative/dir"));
  s.active = 5;
  m.session = s;
  auto [app, task] = boot(m.inputs());

  ASSERT_EQ(app.tabs.size(), 2u);
  EXPECT_EQ(app.active_tab, 1u);  // a saved index past the end means the last tab
  const Tab& first = app.tabs[0];
  EXPECT_EQ(first.panes.panes(), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(first.focused, 1u);
  // std::get throws if the root is a leaf, so a layout that lost its split fails here.
  const auto& root = std::get<PaneGrid::Split>(*first.panes.node(*first.panes.root()));
  EXPECT_EQ(root.axis, SplitAxis::SideBySide);
  EXPECT_FLOAT_EQ(root.ratio, 0.3f);
  const auto& inner = std::get<PaneGrid::Split>(*first.panes.node(root.second));
  EXPECT_EQ(inner.axis, SplitAxis::Stacked);

  EXPECT_EQ(app.terminals.at(1).profile.name, "Zsh");  // names match in any case
  EXPECT_EQ(app.terminals.at(1).start_folder, std::filesystem::path("/work"));
  // An uninstalled shell becomes the default one; a missing folder the start folder.
  EXPECT_EQ(app.terminals.at(3).profile.name, "Bash");
  EXPECT_EQ(app.terminals.at(3).start_folder, std::filesystem::path("/home"));
  // A relative folder is never used.
  EXPECT_EQ(app.terminals.at(4).start_folder, std::filesystem::path("/home"));
  EXPECT_EQ(app.next_pane_id, 5u);
}

// The saved pane names a shell that is not installed, so the default is needed. The setting "zsh"
// beats Bash, which comes first in the list, and matches "Zsh" despite the capital. It names an
// installed shell, so no problem is listed.
TEST(Boot, DefaultShellSettingChoosesTheShell) {
  FakeMachine m;
  m.load.settings.default_shell = "zsh";
  m.session = SavedSession{{LayoutNode::pane("Fish")}};
  auto [app, task] = boot(m.inputs());
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(app.terminals.at(1).profile.name, "Zsh");
  EXPECT_TRUE(app.settings_problems.empty());
}

TEST(Boot, DockedPromptStudioOpensAtStart) {
  FakeMachine m;
  // A session without tabs still counts: the dock flag is taken from it, and an ordinary tab is
  // opened as well.
  SavedSession s;
  s.prompt_studio_docked = true;
  m.session = s;
  auto [app, task] = boot(m.inputs());
  EXPECT_TRUE(app.studio_docked);
  ASSERT_TRUE(app.prompt_studio);
  // Opened like the command does: the library load is on its way.
  EXPECT_FALSE(app.prompt_studio->library);
  bool loads = false;
  // The task may hold other jobs too, so each one is run and the results are combined. Their
  // messages are only inspected, not handed to update, so app stays as boot left it.
  for (const auto* job : task.all<Task::Job>())
    loads |= std::holds_alternative<msg::PromptLibraryLoaded>(job->run());
  EXPECT_TRUE(loads);
  EXPECT_EQ(app.tabs.size(), 1u);
}

// Ids are not reused: boot takes 1, the second tab takes 2 and is removed, and the next tab gets 3
// although 2 is free again.
TEST(Boot, PaneIdsKeepGrowingAcrossClosedTabs) {
  BootInputs in;
  in.shells = {shell("Bash", "/bin/bash")};
  auto [app, task] = boot(in);
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  // The terminal goes first, because its key is read from the tab that the next line drops.
  app.terminals.erase(app.tabs.back().focused);
  app.tabs.pop_back();
  // The removed tab was the active one, so the index has to be moved back to a tab that exists.
  app.active_tab = 0;
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  EXPECT_EQ(app.tabs.back().focused, 3u);
}

TEST(NewTab, StartsInTheFocusedTerminalsFolderUnlessRemote) {
  BootInputs in;
  in.shells = {shell("Bash", "/bin/bash")};
  in.current_folder = "/start";
  auto [app, task] = boot(in);
  app.terminals.at(1).reported_folder = "/work";
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  EXPECT_EQ(app.terminals.at(2).start_folder, std::filesystem::path("/work"));

  // The newest tab has the focus, so pane 2 is now the source for the next one. It started in
  // /work, but a folder on another machine means nothing here, so pane 3 falls back to /start.
  app.terminals.at(2).profile.kind = ProgramKind::Remote;
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  EXPECT_EQ(app.terminals.at(3).start_folder, std::filesystem::path("/start"));

  // A numbered shell that was not detected opens nothing.
  handle_now(app, new_tab_with_shell(app, app, 4, std::nullopt));
  // One tab from boot and two added above; shell index 4 with a single shell detected added none.
  EXPECT_EQ(app.tabs.size(), 3u);
}

// The agent pane uses the same Bash profile as the plain one, so only its AgentKind can switch
// integration off; for the ssh pane it is the Remote kind.
TEST(NewTerminalPane, IntegrationOffForRemoteAndAgents) {
  App app;
  app.settings.scrollback = 500;
  auto plain =
      new_terminal_pane(app, app, shell("Bash", "/bin/bash"), std::nullopt, AgentKind::None);
  auto agent =
      new_terminal_pane(app, app, shell("Bash", "/bin/bash"), std::nullopt, AgentKind::Codex);
  ShellProfile ssh{"SSH: box", "/usr/bin/ssh", {"box"}, ProgramKind::Remote};
  auto remote = new_terminal_pane(app, app, ssh, std::nullopt, AgentKind::None);
  EXPECT_TRUE(app.terminals.at(plain).shell_integration);
  EXPECT_FALSE(app.terminals.at(agent).shell_integration);
  EXPECT_FALSE(app.terminals.at(remote).shell_integration);
  EXPECT_EQ(app.terminals.at(plain).scrollback, 500u);
}

// Applying settings after boot.

SettingsIo io_with(settings::SettingsLoad load) {
  SettingsIo io;
  // The load is captured by value, so changing the caller's SettingsLoad later has no effect until
  // io_with is called again.
  io.load = [load](const std::filesystem::path&) { return load; };
  io.mtime = [](const std::filesystem::path&) {
    return std::optional<std::filesystem::file_time_type>{};
  };
  // Searching backwards from position 0 is a prefix test: "/net/share" is not local, "/work" is.
  // "relative" passes as local too, so it is apply_settings itself that must turn it down.
  io.is_local_path = [](const std::filesystem::path& p) {
    return p.string().rfind("/net", 0) != 0;
  };
  // /net/share is a folder on purpose, so the only ground for refusing it is that it is not local.
  io.is_folder = [](const std::filesystem::path& p) { return p == "/work" || p == "/net/share"; };
  io.launch_folder = "/launch";
  return io;
}

// The cases run in turn on one App, so each must replace the problems and the start folder of the
// one before. If the Fish case kept old state, it would still start in /work.
TEST(ApplySettings, ProblemsForUnknownShellAndBadStartFolder) {
  App app;
  app.settings_path = "/cfg/settings.toml";
  app.shells = {shell("Git Bash", "/bin/bash"), shell("Zsh", "/bin/zsh")};
  struct Case {
    std::optional<std::string> shell;
    // When empty, the launch folder is used and no problem is listed for it, as the Fish case
    // shows.
    std::optional<std::filesystem::path> dir;
    std::vector<std::string> problems;
    std::filesystem::path start;
  };
  const Case cases[] = {
      {"git bash", "/work", {}, "/work"},
      {"Fish",
       std::nullopt,
       {"terminal.default_shell = \"Fish\" is not installed; available: Git Bash, Zsh"},
       "/launch"},
      {std::nullopt,
       "/missing",
       {"terminal.start_directory = \"/missing\" is not a folder; using /launch"},
       "/launch"},
      {std::nullopt,
       "/net/share",
       {"terminal.start_directory = \"/net/share\" is not a local folder; using /launch"},
       "/launch"},
      {std::nullopt,
       "relative",
       {"terminal.start_directory = \"relative\" is not a local folder; using /launch"},
       "/launch"},
  };
  for (const auto& c : cases) {
    settings::SettingsLoad load;
    load.settings.default_shell = c.shell;
    load.settings.start_directory = c.dir;
    handle_now(app, apply_settings(app, app, false, io_with(load)));
    EXPECT_EQ(app.settings_problems, c.problems);
    EXPECT_EQ(app.start_folder, c.start);
  }
}

// A failed reload changes nothing but the problem list: size 18 and Arctic stay, and the message
// gets "(current settings kept)" added.
TEST(ApplySettings, FailedReloadKeepsEverything) {
  App app;
  app.settings_path = "/cfg/settings.toml";
  settings::SettingsLoad good;
  good.settings.font_size = 18;
  good.settings.theme = ThemeId::Arctic;
  handle_now(app, apply_settings(app, app, true, io_with(good)));
  EXPECT_EQ(current_theme(), ThemeId::Arctic);
  EXPECT_EQ(app.terminal_palette, palette_of(ThemeId::Arctic).terminal);

  settings::SettingsLoad bad;
  bad.load_failed = true;
  bad.problems = {"line 1: bad"};
  handle_now(app, apply_settings(app, app, false, io_with(bad)));
  EXPECT_EQ(app.settings.font_size, 18.0f);
  EXPECT_EQ(current_theme(), ThemeId::Arctic);
  EXPECT_EQ(app.settings_problems, std::vector<std::string>{"line 1: bad (current settings kept)"});

  set_theme(app, ThemeId::Midnight);
}

// What counts is whether the loaded value changed since the last load, not whether it differs from
// what is in use. The second load changes only scrollback, so the zoom to 16 and Cyber survive;
// the third changes the theme itself, so Arctic replaces Cyber.
TEST(ApplySettings, ReloadKeepsZoomAndPaletteThemeWhenUnchanged) {
  App app;
  app.settings_path = "/cfg/settings.toml";
  settings::SettingsLoad load;
  handle_now(app, apply_settings(app, app, true, io_with(load)));
  set_font_metrics(app, 16);
  set_theme(app, ThemeId::Cyber);
  load.settings.scrollback = 5;
  handle_now(app, apply_settings(app, app, false, io_with(load)));
  EXPECT_EQ(app.font_size, 16.0f);
  EXPECT_EQ(current_theme(), ThemeId::Cyber);
  load.settings.theme = ThemeId::Arctic;
  handle_now(app, apply_settings(app, app, false, io_with(load)));
  EXPECT_EQ(current_theme(), ThemeId::Arctic);
  set_theme(app, ThemeId::Midnight);
}

TEST(ApplySettings, ExplorerVisibilityLeavesOtherPanels) {
  App app;
  app.settings_path = "/cfg/settings.toml";
  settings::SettingsLoad load;
  load.settings.explorer_visible = true;
  handle_now(app, apply_settings(app, app, true, io_with(load)));
  EXPECT_EQ(app.side_panel, SidePanel::Explorer);
  load.settings.explorer_visible = false;
  handle_now(app, apply_settings(app, app, false, io_with(load)));
  EXPECT_FALSE(app.side_panel);
  load.settings.explorer_visible = true;
  handle_now(app, apply_settings(app, app, false, io_with(load)));
  // Another panel has taken the explorer's place, so switching the setting off finds no explorer
  // to hide and must leave Git open.
  app.side_panel = SidePanel::Git;
  load.settings.explorer_visible = false;
  handle_now(app, apply_settings(app, app, false, io_with(load)));
  EXPECT_EQ(app.side_panel, SidePanel::Git);
}

TEST(FontMetrics, TableOfSizes) {
  struct Case {
    float size, cell, line;
  };
  for (const Case& c : {Case{14, 8.4f, 19}, Case{20, 12, 27}, Case{8, 4.8f, 11},
                        Case{40, 19.2f, 44}, Case{2, 4.8f, 11}, Case{14.5f, 8.7f, 20}}) {
    App app;
    set_font_metrics(app, c.size);
    EXPECT_FLOAT_EQ(app.cell_width, c.cell) << c.size;
    EXPECT_FLOAT_EQ(app.line_height, c.line) << c.size;
  }
}

}  // namespace
}  // namespace brisklane::app

namespace brisklane::app {
namespace {

// Boots against the real machine with the given environment changes; the
// variables are put back afterwards.
class RealBoot : public ::testing::Test {
 protected:
  // Only the first change of a name records the old value, so setting it twice in one test still
  // restores the original. A null value removes the variable.
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // Copied at once, since the pointer from getenv may go stale when the environment changes;
      // nullopt records that the variable was not set.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // GoogleTest runs this even when an ASSERT ended the test body early, so the environment is
  // restored then too.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(RealBoot, NoConfigurationFolderGivesDefaultsAndOneTab) {
  set("BRISKLANE_SETTINGS", nullptr);
  set("XDG_CONFIG_HOME", nullptr);
  set("HOME", nullptr);
  set("SHELL", "/bin/sh");
  // Without arguments boot gathers its inputs from the process, so the variables must be changed
  // before this call.
  auto [app, task] = boot();
  EXPECT_FALSE(app.settings_path);
  EXPECT_EQ(app.settings, settings::Settings{});
  EXPECT_TRUE(app.settings_problems.empty());
  ASSERT_FALSE(app.shells.empty());
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(app.menus.size(), 7u);
  EXPECT_EQ(app.key_map, default_key_bindings());
}

TEST_F(RealBoot, SettingsVariableNamesTheFile) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  auto dir =
      std::filesystem::temp_directory_path() / ("appcore-realboot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // boot reads them. The scrollback value has the wrong type and gives the one expected problem,
    // while the other two settings still take effect.
    std::ofstream(dir / "settings.toml") << "[workspace]\nrestore_session = false\n"
                                            "[terminal]\nfont_size = 16\nscrollback = \"x\"\n";
    std::ofstream(dir / "session.toml") << "garbage that must not be read\n";
  }
  set("BRISKLANE_SETTINGS", (dir / "settings.toml").c_str());
  auto [app, task] = boot();
  EXPECT_EQ(app.settings_path, dir / "settings.toml");
  EXPECT_FALSE(app.settings.restore_session);
  EXPECT_EQ(app.font_size, 16.0f);
  EXPECT_EQ(app.settings_problems.size(), 1u);
  EXPECT_TRUE(app.settings_mtime_known);
  EXPECT_EQ(app.tabs.size(), 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brisklane::app
