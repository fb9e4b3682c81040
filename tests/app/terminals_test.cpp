#include "app/panes/operations.hpp"
#include "app/update.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../terminal/session_test_util.hpp"
#include "app/boot.hpp"
#include "app/command_table.hpp"
#include "terminal/operations.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using terminal::TerminalSession;
using terminal::testing::bash_options;
using terminal::testing::EventLog;
using terminal::testing::grid_text;
using terminal::testing::offline_session;
using terminal::testing::wait_until;

// An App with one tab whose pane runs a real interactive bash.
class BashPane : public ::testing::Test {
 protected:
  void SetUp() override {
    app.shells = {terminal::shell_profile_new("bash", "/bin/bash", {})};
    handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
    pane = app.tabs[0].focused;
    auto started = terminal::spawn_session(bash_options(200, 24), log.sender());
    ASSERT_TRUE(started.ok());
    session = &app.terminals.at(pane).session.emplace(std::move(started).value());
    ASSERT_TRUE(wait_until([&] { return terminal::waiting_at_prompt(*session); }));
  }

  // Readline asks for bracketed paste each time it starts reading a line.
  bool reading_line() {
    return wait_until([&] {
      return terminal::waiting_at_prompt(*session) &&
             terminal::input_modes(*session).bracketed_paste;
    });
  }

  // Types a printf that prints each argument on a line of its own as
  // "[argument]", inserts `path` the way a dropped file is, checks that
  // nothing ran, then presses Enter and returns the output lines.
  std::string drop_and_run(const stdfs::path& path) {
    EXPECT_TRUE(reading_line());
    const std::string prefix = "printf '[%s]\\n' ";
    terminal::write_input(*session, prefix);
    handle_now(app, insert_quoted_path(app, app, path));
    EXPECT_FALSE(app.pending_paste);
    // The line is on screen and the shell is still reading it: no Enter.
    EXPECT_TRUE(wait_until([&] {
      return grid_text(*session).find(prefix + "'") != std::string::npos;
    })) << grid_text(*session);
    EXPECT_TRUE(terminal::waiting_at_prompt(*session));
    EXPECT_EQ(grid_text(*session).find("\n["), std::string::npos) << grid_text(*session);
    terminal::write_input(*session, "\r");
    EXPECT_TRUE(wait_until([&] {
      const std::string g = grid_text(*session);
      const std::size_t output = g.find("\n["), prompt = g.rfind("\n$");
      return output != std::string::npos && prompt != std::string::npos && prompt > output;
    })) << grid_text(*session);
    const std::string g = grid_text(*session);
    return g.substr(g.find("\n[") + 1);
  }

  App app;
  EventLog log;
  std::uint64_t pane = 0;
  TerminalSession* session = nullptr;  // owned by the pane record
};

TEST_F(BashPane, DroppedFileNamesReachTheShellAsOneWord) {
  for (const char* name : {"a;date", "it's here.txt", "$(touch pwned) `id` *.txt"}) {
    const stdfs::path path = stdfs::path("/tmp/brisklane drop") / name;
    const std::string out = drop_and_run(path);
    // One argument, exactly the name: one output line.
    EXPECT_EQ(out.substr(0, out.find("\n$")), "[" + path.string() + "]") << out;
    terminal::write_input(*session, "clear\r");
    ASSERT_TRUE(wait_until([&] { return grid_text(*session).find("\n[") == std::string::npos; }));
  }
  EXPECT_FALSE(stdfs::exists("pwned"));
}

TEST_F(BashPane, MultiLineTextWaitsWhenTheProgramHasNoBracketedPaste) {
  // Readline asks for bracketed paste: three lines go in at once, as one paste.
  ASSERT_TRUE(reading_line());
  paste_into_pane(app, app, pane, "echo one\necho two\necho three");
  EXPECT_FALSE(app.pending_paste);
  terminal::write_input(*session, "\r");
  ASSERT_TRUE(wait_until([&] { return grid_text(*session).find("\nthree") != std::string::npos; }));

  // cat reads plain lines; the pane was not refreshed since it started, so
  // only the live mode can tell.
  ASSERT_TRUE(reading_line());
  terminal::write_input(*session, "cat\r");
  ASSERT_TRUE(wait_until([&] {
    return !terminal::waiting_at_prompt(*session) &&
           !terminal::input_modes(*session).bracketed_paste;
  }));
  for (const char* text : {"echo a\necho b", "echo a\recho b", "echo a\r\necho b\n"}) {
    app.pending_paste.reset();
    paste_into_pane(app, app, pane, text);
    ASSERT_TRUE(app.pending_paste) << text;
    EXPECT_EQ(app.pending_paste->text, text);
    EXPECT_EQ(app.pending_paste->pane_id, pane);
  }
  // A second one replaces the first.
  paste_into_pane(app, app, pane, "echo x\necho y");
  EXPECT_EQ(app.pending_paste->text, "echo x\necho y");
  // A trailing line end alone needs no confirmation, and is not sent.
  app.pending_paste.reset();
  paste_into_pane(app, app, pane, "single-");
  EXPECT_FALSE(app.pending_paste);

  // Confirming sends the held text: cat gets the lines.
  paste_into_pane(app, app, pane, "confirmed\nsecond\n");
  ASSERT_TRUE(app.pending_paste);
  dispatch_message(app, msg::PasteConfirmed{});
  EXPECT_FALSE(app.pending_paste);
  EXPECT_TRUE(wait_until([&] {
    // Echoed by the terminal, then printed by cat.
    const std::string g = grid_text(*session);
    const auto first = g.find("single-confirmed");
    return first != std::string::npos && g.find("single-confirmed", first + 1) != std::string::npos;
  })) << grid_text(*session);
  terminal::write_input(*session, "\x04");
}

TEST_F(BashPane, LastOutputGoesToTheAgentPaneWithoutEnter) {
  // A second tab whose pane is an agent (here a plain bash standing in).
  const std::uint64_t agent =
      new_terminal_pane(app, app, app.shells[0], std::nullopt, AgentKind::Codex);
  app.tabs.push_back(Tab{PaneGrid::single(agent), agent});
  auto started = terminal::spawn_session(bash_options(200, 24), log.sender());
  ASSERT_TRUE(started.ok());
  std::optional<TerminalSession> agent_shell(std::move(started).value());
  // Readline reading a line: the insert is then a paste, not held for a confirmation.
  ASSERT_TRUE(wait_until([&] {
    return terminal::waiting_at_prompt(*agent_shell) &&
           terminal::input_modes(*agent_shell).bracketed_paste;
  }));

  // No agent with a session yet.
  terminal::write_input(*session, "echo marker-out\r");
  ASSERT_TRUE(wait_until([&] {
    return terminal::last_command_record(*session).has_value() &&
           terminal::waiting_at_prompt(*session);
  }));
  EXPECT_TRUE(handle_now(app, insert_into_agent(app, app)).empty());
  EXPECT_EQ(app.notice, "Nothing inserted: no agent is running.");

  TerminalSession* agent_session =
      &app.terminals.at(agent).session.emplace(std::move(*agent_shell));
  EXPECT_EQ(find_agent_pane(app), agent);
  Task task = run_command(app, Command(CommandKind::InsertLastOutputIntoAgent));
  EXPECT_EQ(task.all<Task::UnfocusAll>().size(), 1u);
  EXPECT_EQ(app.active_tab, 1u);
  EXPECT_EQ(app.tabs[1].focused, agent);
  EXPECT_TRUE(wait_until(
      [&] { return grid_text(*agent_session).find("marker-out") != std::string::npos; }));
  EXPECT_TRUE(terminal::waiting_at_prompt(*agent_session));
}

TEST_F(BashPane, AgentPanesGetMentionsOrWholePaths) {
  app.agents.project = ProjectContext{"/w/proj"};
  struct Case {
    AgentKind agent;
    const char* path;
    const char* typed;
  };
  const Case cases[] = {
      {AgentKind::Claude, "/w/proj/a.txt", "@a.txt "},
      {AgentKind::Claude, "/w/proj/src/deep/b.cpp", "@src/deep/b.cpp "},
      {AgentKind::Claude, "/w/project2/c.txt", "@/w/project2/c.txt "},
      {AgentKind::Claude, "/w/proj/my file.txt", "/w/proj/my file.txt "},
      {AgentKind::Codex, "/w/proj/my file.txt", "/w/proj/my file.txt "},
      {AgentKind::None, "/w/proj/my file.txt", "'/w/proj/my file.txt' "},
  };
  int n = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(reading_line());
    app.terminals.at(pane).agent = c.agent;
    const std::string mark = "#" + std::to_string(n++) + " ";
    terminal::write_input(*session, mark);
    handle_now(app, insert_path_into_terminal(app, app, c.path));
    const std::string line = mark + c.typed + "|";
    terminal::write_input(*session, "|");
    EXPECT_TRUE(wait_until([&] { return grid_text(*session).find(line) != std::string::npos; }))
        << line << "\n"
        << grid_text(*session);
    terminal::write_input(*session, "\x15");  // the line goes, unrun
  }
  EXPECT_FALSE(app.pending_paste);
}

// Panes whose sessions only record: the inserted text is read back from the
// emulator's view of nothing, so these check the choice of text through a
// pane without a session (dropped) and the agent lookup order.
TEST(FindAgentPane, ActiveTabFirstThenTabOrderAndOnlyLiveSessions) {
  App app;
  app.shells = {terminal::shell_profile_new("bash", "/bin/bash", {})};
  auto add_tab = [&](AgentKind kind) {
    std::uint64_t id = new_terminal_pane(app, app, app.shells[0], std::nullopt, kind);
    app.tabs.push_back(Tab{PaneGrid::single(id), id});
    return id;
  };
  const std::uint64_t plain = add_tab(AgentKind::None);
  const std::uint64_t ended = add_tab(AgentKind::Claude);
  const std::uint64_t first = add_tab(AgentKind::Claude);
  const std::uint64_t second = add_tab(AgentKind::Codex);
  for (std::uint64_t id : {plain, first, second})
    app.terminals.at(id).session.emplace(offline_session(10, 3));
  (void)ended;  // its shell ended: no session
  app.active_tab = 0;
  EXPECT_EQ(find_agent_pane(app), first);
  app.active_tab = 3;
  EXPECT_EQ(find_agent_pane(app), second);
  app.terminals.at(first).session.reset();
  app.terminals.at(second).session.reset();
  EXPECT_EQ(find_agent_pane(app), std::nullopt);
}

TEST(PasteIntoPane, DropsTextForMissingPanesOrSessions) {
  App app;
  app.shells = {terminal::shell_profile_new("bash", "/bin/bash", {})};
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  paste_into_pane(app, app, 999, "a\nb");
  paste_into_pane(app, app, app.tabs[0].focused, "a\nb");
  paste_into_focused_pane(app, app, "a\nb");
  EXPECT_FALSE(app.pending_paste);
}

TEST(FocusPaneById, SwitchesToTheTabThatHoldsThePane) {
  App app;
  app.shells = {terminal::shell_profile_new("bash", "/bin/bash", {})};
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  const std::uint64_t target = app.tabs[0].focused;
  app.screen.focus.explorer = true;
  app.screen.focus.viewer = true;
  handle_now(app, focus_pane_by_id(app, app, target));
  EXPECT_EQ(app.active_tab, 0u);
  EXPECT_FALSE(app.screen.focus.explorer);
  EXPECT_FALSE(app.screen.focus.viewer);
  handle_now(app, focus_pane_by_id(app, app, 12345));
  EXPECT_EQ(app.active_tab, 0u);
}

TEST(WorkFolder, FocusedPaneFolderElseStartFolder) {
  App app;
  app.start_folder = "/start";
  EXPECT_EQ(work_folder(app), stdfs::path("/start"));
  app.shells = {terminal::shell_profile_new("bash", "/bin/bash", {})};
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  app.terminals.at(app.tabs[0].focused).reported_folder = "/reported";
  EXPECT_EQ(work_folder(app), stdfs::path("/reported"));
}

}  // namespace
}  // namespace brisklane::app
