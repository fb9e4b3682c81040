/*
 * Exercises closing a tab, a pane or the whole window. A close request either acts at once or
 * returns a job that looks up what still runs; the job's answer comes back as a message, and that
 * message either closes the target or leaves a question pending until the user confirms or
 * cancels. The tests play the runtime's part: they call update, run the returned job in place and
 * hand its answer back in. Many cases use panes without a session, so no process is involved,
 * while the RealShells fixture puts bash in pseudo-terminals to see programs listed and ended.
 */
#include "app/panes/close.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../terminal/session_test_util.hpp"
#include "app/boot.hpp"
#include "app/command_table.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"
#include "terminal/operations.hpp"
#include "terminal/session.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using terminal::testing::bash_options;
using terminal::testing::EventLog;
using terminal::testing::wait_until;

// The display name matters here: entries such as "sleep in Bash (tab 2)" are built from it.
const ShellProfile kBash{"Bash", "/bin/bash", {}, ProgramKind::Other};

// Appends a tab holding one pane without a session; returns the pane id.
std::uint64_t add_tab(App& app, AgentKind agent = AgentKind::None) {
  std::uint64_t id = new_terminal_pane(app, app, kBash, std::nullopt, agent);
  // The id fills the grid's single slot and is also the tab's focused pane. active_tab is left
  // alone, so a test that needs another tab in front sets it itself.
  app.tabs.push_back(Tab{PaneGrid::single(id), id});
  return id;
}

// at() throws for a tab that does not exist, so a wrong index fails the test instead of reading
// past the end.
std::vector<std::uint64_t> tab_panes(const App& app, std::size_t index) {
  return app.tabs.at(index).panes.panes();
}

// One task can carry several kinds of effects, and all() picks out those of one type; a
// CloseWindow among them means the app is quitting.
bool closes_window(const Task& task) {
  return !task.all<Task::CloseWindow>().empty();
}

// Runs the task's one job here, as the runtime would on a thread.
Message run_job(const Task& task) {
  auto jobs = task.all<Task::Job>();
  EXPECT_EQ(jobs.size(), 1u);
  // at() is needed because the EXPECT above only records a wrong count and goes on; with no job it
  // throws rather than reading an empty list. The message returned has no effect until the caller
  // passes it to update.
  return jobs.at(0)->run();
}

// The active index follows its tab: with tab 2 active, removing tab 0 makes it 1, and removing a
// later tab changes nothing. If the active tab itself goes, the index stays and so names the next
// tab, unless it would run past the end: index 2 in a list shrunk to two becomes 1. With no tabs
// left it is 0.
TEST(RemoveTab, ActiveIndexKeepsItsTabOrTakesTheNewLast) {
  struct Case {
    const char* what;
    std::size_t tabs, active, removed;
    std::size_t want_active;
  } cases[] = {
      {"before the active tab: same tab, index one down", 3, 2, 0, 1},
      {"after the active tab", 3, 0, 2, 0},
      {"the active tab: the next one takes its place", 3, 1, 1, 1},
      {"the active last tab: the new last one", 3, 2, 2, 1},
      {"the only tab", 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    App app;
    for (std::size_t i = 0; i < c.tabs; ++i) add_tab(app);
    app.active_tab = c.active;
    // Read before the removal, because afterwards the index names another tab or none.
    const std::vector<std::uint64_t> removed_panes = tab_panes(app, c.removed);
    // 0 means there is no surviving tab to follow, because the active one is being removed. The
    // check at the end of the loop is skipped then.
    const std::uint64_t active_pane = c.active == c.removed ? 0 : tab_panes(app, c.active).front();
    EXPECT_EQ(remove_tab(app, c.removed), removed_panes) << c.what;
    EXPECT_EQ(app.tabs.size(), c.tabs - 1) << c.what;
    EXPECT_EQ(app.active_tab, c.want_active) << c.what;
    if (active_pane) {
      EXPECT_EQ(tab_panes(app, app.active_tab).front(), active_pane) << c.what;
    }
  }
  App app;
  add_tab(app);
  add_tab(app);
  app.active_tab = 1;
  // With two tabs, index 2 is just past the end: nothing is removed and the active index is not
  // touched.
  EXPECT_TRUE(remove_tab(app, 2).empty());
  EXPECT_EQ(app.tabs.size(), 2u);
  EXPECT_EQ(app.active_tab, 1u);
}

// Panes without running shells: nothing to ask, so the close happens at once.
TEST(CloseRequest, NothingRunningClosesAtOnce) {
  App app;
  const std::uint64_t first = add_tab(app);
  const std::uint64_t second = add_tab(app);
  app.active_tab = 1;
  // CloseTab names no index and acts on the active tab, so the second tab goes and the first
  // stays.
  Task task = update(app, msg::RunCommand{Command(CommandKind::CloseTab)});
  EXPECT_TRUE(task.all<Task::Job>().empty());
  EXPECT_FALSE(app.pending_close);
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(tab_panes(app, 0).front(), first);
  // The pane's record has to go with its tab; one left behind would belong to no tab.
  EXPECT_FALSE(app.terminals.contains(second));
  EXPECT_FALSE(closes_window(task));

  // An index past the last tab closes nothing.
  task = update(app, msg::RunCommand{Command::close_tab_at(5)});
  EXPECT_TRUE(task.all<Task::Job>().empty());
  EXPECT_FALSE(closes_window(task));
  EXPECT_EQ(app.tabs.size(), 1u);
  EXPECT_TRUE(app.terminals.contains(first));
}

TEST(CloseRequest, ClosingTheLastTabSavesAndQuits) {
  terminal::testing::TempDir cfg;
  App app;
  app.shells = {kBash};
  // The session file is written beside the settings file, so pointing this into a temporary folder
  // keeps the test away from the user's own session.
  app.settings_path = stdfs::path(cfg.path()) / "settings.toml";
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  Task task = update(app, msg::RunCommand{Command(CommandKind::CloseTab)});
  EXPECT_TRUE(app.tabs.empty());
  EXPECT_TRUE(app.terminals.empty());
  EXPECT_TRUE(closes_window(task));
  // The test carries out none of the task's effects, so the file has to be written within update
  // itself, before the window is asked to close.
  EXPECT_TRUE(stdfs::exists(stdfs::path(cfg.path()) / "session.toml"));
}

TEST(CloseRequest, WindowCloseButtonWithNothingRunningSavesAndQuits) {
  terminal::testing::TempDir cfg;
  App app;
  app.shells = {kBash};
  app.settings_path = stdfs::path(cfg.path()) / "settings.toml";
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  handle_now(app, new_tab_with_shell(app, app, std::nullopt, std::nullopt));
  Task task = update(app, msg::CloseRequested{});
  EXPECT_TRUE(closes_window(task));
  EXPECT_FALSE(app.pending_close);
  // The saved workspace still has both tabs.
  std::ifstream in(stdfs::path(cfg.path()) / "session.toml");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Bash"), std::string::npos) << text.str();
  // Quitting from the window button leaves the tabs in the app, unlike closing the last tab, which
  // empties the list.
  EXPECT_EQ(app.tabs.size(), 2u);
}

// The answers are made by hand here, with no job behind them. An empty list closes the target in
// the same update; a list with entries only sets pending_close and leaves the pane alone.
TEST(CloseCheckDone, EmptyListClosesAndAListAsksFirst) {
  App app;
  const std::uint64_t a = add_tab(app);
  const std::uint64_t b = add_tab(app);
  // A tab target holds pane ids, not a tab index, so it can still find its tab when tabs have
  // moved between the request and the answer.
  update(app, msg::CloseCheckDone{CloseTarget{CloseTarget::Tab{{a}}}, {}});
  EXPECT_FALSE(app.terminals.contains(a));
  EXPECT_FALSE(app.pending_close);

  const CloseTarget target{CloseTarget::Tab{{b}}};
  update(app, msg::CloseCheckDone{target, {"vim in Bash (tab 1)"}});
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(app.pending_close);
  EXPECT_EQ(app.pending_close->target, target);
  EXPECT_TRUE(app.terminals.contains(b));

  // A later answer replaces the shown one.
  update(app, msg::CloseCheckDone{CloseTarget{CloseTarget::Quit{}}, {"x in Bash (tab 1)"}});
  EXPECT_EQ(app.pending_close->target, CloseTarget{CloseTarget::Quit{}});

  update(app, msg::CancelClose{});
  EXPECT_FALSE(app.pending_close);
  EXPECT_TRUE(app.terminals.contains(b));
  // Confirming without a pending close does nothing.
  EXPECT_TRUE(update(app, msg::ConfirmClose{}).all<Task::CloseWindow>().empty());
  EXPECT_EQ(app.tabs.size(), 1u);
}

// The tab's first pane ended while the user was asked: the tab still closes,
// named by the next listed pane that a tab holds.
TEST(CloseCheckDone, ConfirmedTabCloseSurvivesItsFirstPaneEnding) {
  App app;
  const std::uint64_t keep = add_tab(app);
  const std::uint64_t first = add_tab(app);
  // This reference holds only while app.tabs neither grows nor shrinks. new_terminal_pane adds a
  // pane record but no tab, so it is still good for the split.
  Tab& tab = app.tabs[1];
  const std::uint64_t second = new_terminal_pane(app, app, kBash, std::nullopt, AgentKind::None);
  ASSERT_TRUE(tab.panes.split(first, SplitAxis::SideBySide, second));
  const CloseTarget target{CloseTarget::Tab{{first, second}}};
  update(app, msg::CloseCheckDone{target, {"vim in Bash (tab 2)"}});
  // The first pane goes on its own meanwhile.
  app.tabs[1].panes.remove(first);
  app.terminals.erase(first);
  update(app, msg::ConfirmClose{});
  EXPECT_FALSE(app.pending_close);
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(tab_panes(app, 0).front(), keep);
  EXPECT_FALSE(app.terminals.contains(second));

  // A target none of whose panes is in a tab closes nothing.
  update(app, msg::CloseCheckDone{CloseTarget{CloseTarget::Tab{{first, 999}}}, {}});
  // The empty running list would close at once, so it is the failed lookup that keeps the tab:
  // first is gone and 999 belongs to no pane. A target with no panes at all, next, ends the same
  // way.
  EXPECT_EQ(app.tabs.size(), 1u);
  update(app, msg::CloseCheckDone{CloseTarget{CloseTarget::Tab{}}, {}});
  EXPECT_EQ(app.tabs.size(), 1u);
}

// The title and the confirm button follow the target, the heading follows the number of programs
// (singular for one, plural for two), and each program gets a bulleted line.
TEST(CloseDialog, TextsByTargetAndCount) {
  const CloseTarget quit{CloseTarget::Quit{}};
  const CloseTarget tab{CloseTarget::Tab{{1}}};
  const CloseTarget pane{CloseTarget::Pane{1}};
  CloseDialogText q = close_dialog_text(PendingClose{quit, {"sleep in Bash (tab 1)"}});
  EXPECT_EQ(q.title, "Quit Brisklane?");
  EXPECT_EQ(q.confirm, "Quit (Enter)");
  EXPECT_EQ(q.cancel, "Cancel (Esc)");
  EXPECT_EQ(q.heading, "This program is still running and will be ended:");
  EXPECT_EQ(q.lines, std::vector<std::string>{"\u2022 sleep in Bash (tab 1)"});

  CloseDialogText t = close_dialog_text(PendingClose{tab, {"a", "b"}});
  EXPECT_EQ(t.title, "Close this tab?");
  EXPECT_EQ(t.confirm, "Close tab (Enter)");
  EXPECT_EQ(t.heading, "These programs are still running and will be ended:");
  EXPECT_EQ(t.lines.size(), 2u);

  std::vector<std::string> eleven;
  for (int i = 1; i <= 11; ++i) eleven.push_back("p" + std::to_string(i));
  CloseDialogText p = close_dialog_text(PendingClose{pane, eleven});
  EXPECT_EQ(p.title, "Close this pane?");
  EXPECT_EQ(p.confirm, "Close pane (Enter)");
  // Eight programs are spelled out and a ninth line counts the rest: 11 - 8 = 3.
  ASSERT_EQ(p.lines.size(), 9u);
  EXPECT_EQ(p.lines[7], "\u2022 p8");
  EXPECT_EQ(p.lines[8], "\u2026 and 3 more");
  // Exactly eight programs leave no rest to count, so there is no extra line.
  EXPECT_EQ(
      close_dialog_text(PendingClose{pane, {eleven.begin(), eleven.begin() + 8}}).lines.size(), 8u);
}

TEST(CloseCheck, AgentSessionsFirstThenProgramsPerShell) {
  CloseCheck check;
  check.shells = {{10, "Bash (tab 1)"}, {11, "Bash (tab 2)"}, {12, "Zsh (tab 2)"}};
  check.agents = {"Codex session (tab 2)"};
  std::vector<std::vector<system::ChildProcess>> children = {
      {{"less", 20}, {"vim", 21}}, {}, {{"make", 30}}};
  // Child lists are matched to shells by position: less and vim belong to shell 10 and are joined
  // into one entry, shell 11 has no children and gives none, and make belongs to shell 12. Agent
  // sessions are copied in front as they are.
  EXPECT_EQ(running_programs(check, children),
            (std::vector<std::string>{"Codex session (tab 2)", "less, vim in Bash (tab 1)",
                                      "make in Zsh (tab 2)"}));
  // A job that measured nothing still answers.
  EXPECT_EQ(running_programs(check, {}), check.agents);
}

// Real bash in real pseudo-terminals.
class RealShells : public ::testing::Test {
 protected:
  // Starts bash for the pane and waits for its prompt.
  void start(std::uint64_t pane) {
    auto started = terminal::spawn_session(bash_options(120, 24), log.sender());
    ASSERT_TRUE(started.ok());
    // The session is put into the record directly, without the size message that would otherwise
    // start the shell.
    app.terminals.at(pane).session.emplace(std::move(started).value());
    ASSERT_TRUE(wait_until([&] { return terminal::waiting_at_prompt(session(pane)); }));
  }
  // Only for a pane that start() has filled: at() throws for a closed pane, and the optional is
  // dereferenced unchecked.
  terminal::TerminalSession& session(std::uint64_t pane) { return *app.terminals.at(pane).session; }
  // Runs `command` in the pane and waits until its program is the shell's child.
  int run_child(std::uint64_t pane, const std::string& command, const std::string& name) {
    terminal::write_input(session(pane), command + "\r");
    int pid = 0;
    EXPECT_TRUE(wait_until([&] {
      const std::int32_t shell[] = {std::int32_t(*session(pane).pid)};
      auto children = system::child_process_lists(shell)[0];
      // A freshly forked child carries the shell's own name until it executes the program, so the
      // name is compared too and not just the count.
      if (children.size() != 1 || children[0].name != name) return false;
      pid = children[0].pid;
      return true;
    }));
    // Still 0 if the wait ran out; the failure has been recorded by then.
    return pid;
  }
  // An ended process can stay readable until its parent reaps it, so one that can still be read
  // must also be asked whether it has ended.
  static bool gone(int pid) {
    auto p = system::read_process(pid);
    return !p || p->ended();
  }

  App app;
  EventLog log;
};

TEST_F(RealShells, ARunningProgramIsListedAndEndsWithTheConfirmedClose) {
  const std::uint64_t keep = add_tab(app);
  const std::uint64_t editor = add_tab(app);
  const std::uint64_t agent = new_terminal_pane(app, app, kBash, std::nullopt, AgentKind::Claude);
  ASSERT_TRUE(app.tabs[1].panes.split(editor, SplitAxis::SideBySide, agent));
  start(editor);
  start(agent);
  const int sleeper = run_child(editor, "sleep 100", "sleep");
  // Taken now, because the session that holds the pid goes away with the close.
  const int shell = int(*session(editor).pid);

  Task task = update(app, msg::RunCommand{Command::close_tab_at(1)});
  EXPECT_EQ(app.tabs.size(), 2u) << "nothing closes before the answer";
  Message answer = run_job(task);
  auto* done = std::get_if<msg::CloseCheckDone>(&answer);
  ASSERT_TRUE(done);
  // The agent pane's shell sits idle at its prompt, so it is the pane's agent kind that puts it on
  // the list and not a child process. It comes first although the editor pane was added earlier.
  EXPECT_EQ(done->running,
            (std::vector<std::string>{"Claude Code session (tab 2)", "sleep in Bash (tab 2)"}));
  // Copied before the answer is moved from; done points into the answer and must not be read after
  // that. The copy raises the same question again after the cancel.
  const msg::CloseCheckDone asked = *done;
  update(app, std::move(answer));
  ASSERT_TRUE(app.pending_close);
  EXPECT_EQ(close_dialog_text(*app.pending_close).heading,
            "These programs are still running and will be ended:");

  // Cancelling leaves everything running.
  update(app, msg::CancelClose{});
  EXPECT_EQ(app.tabs.size(), 2u);
  EXPECT_FALSE(gone(sleeper));

  // Confirming closes without a second check, and the programs end.
  update(app, msg::CloseCheckDone{asked});
  Task confirmed = update(app, msg::ConfirmClose{});
  EXPECT_TRUE(confirmed.all<Task::Job>().empty());
  ASSERT_EQ(app.tabs.size(), 1u);
  EXPECT_EQ(tab_panes(app, 0).front(), keep);
  EXPECT_FALSE(app.terminals.contains(editor));
  EXPECT_FALSE(app.terminals.contains(agent));
  // The processes end some time after update returns, so this polls. Both the shell and the
  // program under it have to go.
  EXPECT_TRUE(wait_until([&] { return gone(sleeper) && gone(shell); }))
      << "programs outlived the close";
}

TEST_F(RealShells, AnIdleShellClosesWithoutADialog) {
  // A first tab stays behind, so that closing the other one does not turn into quitting.
  add_tab(app);
  const std::uint64_t idle = add_tab(app);
  start(idle);
  const int shell = int(*session(idle).pid);
  Task task = update(app, msg::RunCommand{Command::close_tab_at(1)});
  // A live shell needs the job even when it is idle, since only the process list can tell; panes
  // without a session get no job at all.
  Message answer = run_job(task);
  auto* done = std::get_if<msg::CloseCheckDone>(&answer);
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->running.empty());
  update(app, std::move(answer));
  EXPECT_FALSE(app.pending_close);
  EXPECT_EQ(app.tabs.size(), 1u);
  EXPECT_TRUE(wait_until([&] { return gone(shell); }));
}

}  // namespace
}  // namespace brisklane::app
