/*
 * Runs workspaces through saving, booting and polling, and checks the session file, notices and
 * app state that result. A test builds an App with fixed shells, points settings_path into a
 * temporary folder, changes tabs or panes, then calls save_session, boot, update or
 * watch_ssh_config directly. The session file lies beside the settings file, so settings_path
 * decides where both go. Several tests delete a file or clear a field by hand between two calls,
 * so that its return, or its absence, shows whether the second call did any work.
 */
#include "app/session_store.hpp"
#include "app/menus/handlers.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/boot.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using settings::LayoutNode;

// A fresh folder holding the settings file (and so the session file).
struct TempConfig {
  stdfs::path dir;
  TempConfig() {
    // The process id separates test processes running at once, and the counter separates fixtures
    // within one process.
    static int n = 0;
    dir = stdfs::temp_directory_path() /
          ("appcore-session-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    stdfs::create_directories(dir);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~TempConfig() {
    std::error_code ec;
    stdfs::remove_all(dir, ec);
  }
  stdfs::path settings() const { return dir / "settings.toml"; }
  stdfs::path session() const { return dir / "session.toml"; }
  // The stream is a temporary, closed at the end of its statement, so the time set next is not
  // overwritten by a late flush. Callers pass a different age for each version (30, then 20
  // seconds) so that two quick writes still differ in modification time.
  void write_settings(const std::string& text, int age_seconds) const {
    std::ofstream(settings()) << text;
    stdfs::last_write_time(settings(),
                           stdfs::file_time_type::clock::now() - std::chrono::seconds(age_seconds));
  }
};

// Tests pick shells by position: 0 is Bash, 1 is Zsh.
App app_with_shells() {
  App app;
  app.shells = {ShellProfile{"Bash", "/bin/bash", {}, ProgramKind::Other},
                ShellProfile{"Zsh", "/bin/zsh", {}, ProgramKind::Other}};
  app.start_folder = "/start";
  return app;
}

TEST(SessionSave, AgentsAndSshComeBackAsPlainShells) {
  App app = app_with_shells();
  // Lower case on purpose: it must still select the profile named "Zsh", which then stands in for
  // the agent and ssh panes.
  app.settings.default_shell = "zsh";
  handle_now(app, new_tab_with_shell(app, app, 0, stdfs::path("/repo")));
  std::uint64_t agent =
      new_terminal_pane(app, app, app.shells[0], stdfs::path("/repo"), AgentKind::Claude);
  ShellProfile ssh{"SSH: box", "/usr/bin/ssh", {"--", "box"}, ProgramKind::Remote};
  std::uint64_t remote = new_terminal_pane(app, app, ssh, std::nullopt, AgentKind::None);
  Tab& tab = app.tabs[0];
  tab.panes.split(tab.focused, SplitAxis::SideBySide, agent);
  tab.panes.split(agent, SplitAxis::Stacked, remote);
  // The folder a terminal reports wins over the one it started in, so the first pane is saved with
  // /repo/src, not /repo.
  app.terminals.at(tab.focused).reported_folder = "/repo/src";

  settings::SavedSession s = current_session(app);
  ASSERT_EQ(s.tabs.size(), 1u);
  // A true split is side by side, a false one stacked. The agent pane keeps its folder /repo but
  // turns from Claude into Zsh; the ssh pane had no folder, so its Zsh has none either.
  auto want = LayoutNode::split(
      true, 0.5f, LayoutNode::pane("Bash", stdfs::path("/repo/src")),
      LayoutNode::split(false, 0.5f, LayoutNode::pane("Zsh", stdfs::path("/repo")),
                        LayoutNode::pane("Zsh")));
  EXPECT_EQ(s.tabs[0], want);
}

// With app.shells empty there is no shell to replace the agent, so its pane is left out and the
// tab, now without panes, goes with it.
TEST(SessionSave, WithoutAnyShellAnAgentPaneGivesNoTab) {
  App app;
  ShellProfile bash{"Bash", "/bin/bash", {}, ProgramKind::Other};
  std::uint64_t id = new_terminal_pane(app, app, bash, stdfs::path("/repo"), AgentKind::Codex);
  app.tabs.push_back(Tab{PaneGrid::single(id), id});
  EXPECT_TRUE(current_session(app).tabs.empty());
}

TEST(SessionSave, UnchangedWorkspaceIsWrittenOnce) {
  TempConfig cfg;
  App app = app_with_shells();
  app.settings_path = cfg.settings();
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  save_session(app);
  ASSERT_TRUE(stdfs::exists(cfg.session()));
  // Deleting the file makes a second write visible. The next save must leave it missing, since the
  // workspace is compared with what was last saved and not with the disk; only the added tab below
  // brings the file back.
  stdfs::remove(cfg.session());
  save_session(app);
  EXPECT_FALSE(stdfs::exists(cfg.session()));
  handle_now(app, new_tab_with_shell(app, app, 1, std::nullopt));
  save_session(app);
  EXPECT_TRUE(stdfs::exists(cfg.session()));
}

TEST(SessionSave, RestoreOffNeverWrites) {
  TempConfig cfg;
  App app = app_with_shells();
  app.settings_path = cfg.settings();
  app.settings.restore_session = false;
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  save_session(app);
  EXPECT_FALSE(stdfs::exists(cfg.session()));
}

TEST(SessionSave, EachDistinctFailureIsShownOnce) {
  TempConfig cfg;
  App app = app_with_shells();
  // The session file's folder is a plain file: every write fails.
  std::ofstream(cfg.dir / "blocker") << "x";
  app.settings_path = cfg.dir / "blocker" / "settings.toml";
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  save_session(app);
  ASSERT_TRUE(app.notice);
  EXPECT_EQ(app.notice->rfind("Could not save the session to " +
                                  (cfg.dir / "blocker" / "session.toml").string() + ": ",
                              0),
            0u)
      << *app.notice;
  EXPECT_NE(app.notice->find(". Tabs and folders will not come back at the next start until "
                             "this works."),
            std::string::npos);
  // Cleared so that a repeated notice would show; the same failure a second time must leave it
  // empty.
  app.notice.reset();
  save_session(app);
  EXPECT_FALSE(app.notice);

  // Once a save works, the next failure is reported again.
  app.settings_path = cfg.settings();
  save_session(app);
  EXPECT_FALSE(app.last_session_error);
  app.settings_path = cfg.dir / "blocker" / "settings.toml";
  // The workspace has to differ from the one just saved, because an unchanged one is not written
  // and so could not fail.
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  save_session(app);
  EXPECT_TRUE(app.notice);
}

TEST(SessionSave, RoundTripsThroughBoot) {
  TempConfig cfg;
  App app = app_with_shells();
  app.settings_path = cfg.settings();
  // The folder must really exist, as is_folder below asks the file system. This makes tab 0 a Zsh
  // there and tab 1 a Bash, which is then split with a second Zsh.
  handle_now(app, new_tab_with_shell(app, app, 1, stdfs::temp_directory_path()));
  handle_now(app, new_tab_with_shell(app, app, 0, std::nullopt));
  Tab& tab = app.tabs[1];
  std::uint64_t extra = new_terminal_pane(app, app, app.shells[1], std::nullopt, AgentKind::None);
  tab.panes.split(tab.focused, SplitAxis::Stacked, extra);
  save_session(app);

  BootInputs in;
  in.shells = app.shells;
  in.current_folder = "/start";
  in.settings_path = cfg.settings();
  in.read_session = [](const stdfs::path& settings_file) {
    return std::optional(settings::load_session(*settings::session_path(settings_file)));
  };
  in.is_local_path = [](const stdfs::path&) { return true; };
  in.is_folder = [](const stdfs::path& p) { return stdfs::is_directory(p); };
  auto [restored, task] = boot(in);
  ASSERT_EQ(restored.tabs.size(), 2u);
  EXPECT_EQ(restored.active_tab, 1u);
  // Restored terminals are numbered from 1 in tab order, so 1 is the single pane of the first tab.
  EXPECT_EQ(restored.terminals.at(1).profile.name, "Zsh");
  EXPECT_EQ(restored.terminals.at(1).start_folder, stdfs::temp_directory_path());
  EXPECT_EQ(restored.tabs[1].panes.panes().size(), 2u);
  // Sessions are compared rather than the apps, so shells, folders and splits must match while
  // terminal ids are free to differ.
  EXPECT_EQ(current_session(restored), current_session(app));
}

// A damaged session file survives the start and the first save beside it.
TEST(SessionSave, AnUnreadableFileIsKeptBeforeTheFirstSave) {
  TempConfig cfg;
  App before = app_with_shells();
  before.settings_path = cfg.settings();
  handle_now(before, new_tab_with_shell(before, before, 1, stdfs::temp_directory_path()));
  Tab& tab = before.tabs[0];
  tab.panes.split(
      tab.focused, SplitAxis::SideBySide,
      new_terminal_pane(before, before, before.shells[0], std::nullopt, AgentKind::None));
  save_session(before);
  std::ifstream in(cfg.session());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cutting the last 12 characters leaves the final entry incomplete, so parsing fails. The text
  // must be at least that long: a shorter one would wrap the unsigned length and be kept whole.
  const std::string truncated = text.substr(0, text.size() - 12);
  std::ofstream(cfg.session()) << truncated;

  BootInputs inputs;
  inputs.shells = before.shells;
  inputs.settings_path = cfg.settings();
  // Uses load_session_for_restore, unlike the round trip above, which reads with load_session.
  inputs.read_session = [](const stdfs::path& settings_file) {
    return std::optional(
        settings::load_session_for_restore(*settings::session_path(settings_file)));
  };
  auto [app, task] = boot(inputs);
  ASSERT_EQ(app.tabs.size(), 1u);
  ASSERT_TRUE(app.notice);
  EXPECT_EQ(app.notice->rfind("The saved session could not be read (", 0), 0u) << *app.notice;
  // The new session is written under the usual name while the damaged bytes stay, unaltered, in
  // session.toml.bad.
  save_session(app);
  EXPECT_TRUE(stdfs::exists(cfg.session()));
  std::ifstream kept(cfg.dir / "session.toml.bad");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
            truncated);

  // Blocked (it could not be moved aside): nothing is written over it.
  app.session_save_blocked = true;
  stdfs::remove(cfg.session());
  // The new tab gives save_session something to write, so the missing file afterwards is due to
  // the block alone.
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  save_session(app);
  EXPECT_FALSE(stdfs::exists(cfg.session()));
}

TEST(Tick, AppliesTheSettingsFileWhenItChanges) {
  TempConfig cfg;
  App app = app_with_shells();
  app.settings_path = cfg.settings();
  app.settings.restore_session = false;
  update(app, msg::Tick{});  // no file yet: nothing known, nothing applied
  EXPECT_EQ(app.font_size, 14.0f);

  cfg.write_settings("[terminal]\nfont_size = 20\n", 30);
  update(app, msg::Tick{});
  EXPECT_EQ(app.font_size, 20.0f);
  EXPECT_EQ(app.line_height, 27.0f);

  // Unchanged file: a zoom survives the next tick.
  app.font_size = 22;
  update(app, msg::Tick{});
  EXPECT_EQ(app.font_size, 22.0f);

  // The doubled equals sign makes the file invalid. The check reads settings.font_size, still 20
  // from the last good file, because app.font_size holds the zoomed 22.
  cfg.write_settings("[terminal]\nfont_size = = 3\n", 20);
  update(app, msg::Tick{});
  EXPECT_EQ(app.settings.font_size, 20.0f);
  ASSERT_FALSE(app.settings_problems.empty());
  EXPECT_NE(app.settings_problems[0].find("(current settings kept)"), std::string::npos);

  // A deleted file counts as changed once and brings the defaults back.
  stdfs::remove(cfg.settings());
  update(app, msg::Tick{});
  EXPECT_EQ(app.settings.font_size, 14.0f);
  EXPECT_TRUE(app.settings_problems.empty());
}

}  // namespace
}  // namespace brisklane::app

namespace brisklane::app {
namespace {

// Each call compares the file's modification time with app.ssh_config_mtime and rebuilds ssh_hosts
// when they differ. The ages 50 and 40 keep the two versions apart.
TEST(WatchSshConfig, RebuildsOnChangeAndOnceOnRemoval) {
  TempConfig cfg;
  auto config = cfg.dir / "ssh_config";
  auto write = [&](const std::string& text, int age) {
    std::ofstream(config) << text;
    stdfs::last_write_time(config, stdfs::file_time_type::clock::now() - std::chrono::seconds(age));
  };
  App app = app_with_shells();
  app.ssh_program = "/usr/bin/ssh";
  write("Host alpha\n", 50);
  watch_ssh_config(app, app, config);
  ASSERT_EQ(app.ssh_hosts.size(), 1u);
  EXPECT_TRUE(app.ssh_config_mtime);

  // Same time: no rebuild (the hand-cleared list stays empty).
  app.ssh_hosts.clear();
  watch_ssh_config(app, app, config);
  EXPECT_TRUE(app.ssh_hosts.empty());

  write("Host alpha\nHost beta\n", 40);
  watch_ssh_config(app, app, config);
  EXPECT_EQ(app.ssh_hosts.size(), 2u);

  stdfs::remove(config);
  watch_ssh_config(app, app, config);
  EXPECT_TRUE(app.ssh_hosts.empty());
  EXPECT_FALSE(app.ssh_config_mtime);
  // A further rebuild would wipe this entry. It survives because a missing file with no remembered
  // time counts as unchanged.
  app.ssh_hosts.push_back(SshHost{"marker"});
  watch_ssh_config(app, app, config);
  EXPECT_EQ(app.ssh_hosts.size(), 1u);
}

}  // namespace
}  // namespace brisklane::app
