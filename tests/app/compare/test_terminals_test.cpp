/*
 * Drives the test terminals and the shared agent prompt with real shells and scripts in
 * pseudo-terminals. open_test_terminals creates the panes and queues one command for each, start()
 * gives a pane its process, type_pending_test_commands is called until the queue is empty, and
 * refresh_test_states then reads how each shell is doing. The programs answer in their own time,
 * so the tests poll with wait_until before they check output. The agent test skips the queue and
 * writes through insert_prompt_into_both.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "../../fs/temp_dir.hpp"
#include "../../terminal/session_test_util.hpp"
#include "../view_fixture.hpp"
#include "app/compare/actions.hpp"
#include "app/panes/operations.hpp"
#include "app/update.hpp"
#include "settings/session.hpp"
#include "terminal/operations.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using terminal::testing::EventLog;
using terminal::testing::grid_text;
using terminal::testing::wait_until;
using Clock = std::chrono::steady_clock;

// A stored comparison of two real folders, without git: what the test
// terminals and the prompt for both agents read of it.
class CompareTerminals : public fs::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // A fatal failure in the base setup returns only from that function, so it has to be checked
    // here before dir_ is used.
    if (HasFatalFailure()) return;
    // Symbolic links are resolved once, so paths built from root_ stay equal to resolved ones even
    // if the temporary directory is reached through a link.
    root_ = stdfs::canonical(dir_);
    a_ = root_ / "wt-a";
    b_ = root_ / "wt-b";
    stdfs::create_directories(a_);
    stdfs::create_directories(b_);
    app = testing::workspace(1);
    app.next_pane_id = 100;  // past the fixture's own pane
    app.shells = {terminal::shell_profile_new("bash", "/bin/bash", {"--norc", "--noprofile"})};
    CompareResult r;
    r.repository = root_;
    git::Worktree wa, wb;
    wa.path = a_.string();
    wb.path = b_.string();
    // The change lists stay empty because the terminals and the prompt need only the two worktree
    // paths.
    r.sides.emplace(agents::CompareSide{std::vector<git::ChangedFile>{}, wa},
                    agents::CompareSide{std::vector<git::ChangedFile>{}, wb});
    r.finished_at = Clock::now();
    app.compare.result = std::move(r);
  }

  // Starts a real program in the pane, the way the pane's first size would.
  terminal::TerminalSession& start(std::uint64_t pane, terminal::SessionOptions options) {
    auto started = terminal::spawn_session(std::move(options), log_.sender());
    EXPECT_TRUE(started.ok());
    TerminalPane& p = app.terminals.at(pane);
    // No view is laid out here, so the wait for a first size is ended by hand. The returned
    // reference points into the pane and is valid only until its session is reset or the pane is
    // erased.
    p.awaiting_first_size = false;
    return p.session.emplace(std::move(started).value());
  }

  // A fake agent: sets bracketed paste as told, then records what it reads.
  terminal::SessionOptions agent(const std::string& mode, const stdfs::path& out) {
    // Raw mode without echo passes the bytes on unchanged. "ready" is printed after the mode
    // sequence, so once it is on the grid the terminal has handled the mode too. cat then copies
    // all input to the file.
    return terminal::testing::script_options("stty raw -echo; printf '" + mode +
                                             "'; echo ready; exec cat > '" + out.string() + "'");
  }

  std::uint64_t add_agent_pane(const stdfs::path& folder, AgentKind kind) {
    // The pane must exist first, since the new tab refers to it by id.
    const std::uint64_t id = new_terminal_pane(app, app, app.shells[0], folder, kind);
    handle_now(app, push_tab(app, app, id));
    return id;
  }

  stdfs::path root_, a_, b_;
  App app;
  EventLog log_;
};

TEST_F(CompareTerminals, TypedAtThePromptAndFinishedWithTheirExitCodes) {
  // Each shell gets its own X, so one command ends with 0 in A and 1 in B. The parentheses run
  // exit in a subshell and keep the shell itself alive.
  app.compare.test_command = "  (exit $X)  ";
  handle_now(app, open_test_terminals(app, app));
  ASSERT_TRUE(app.compare.test_terminals);
  const auto t = *app.compare.test_terminals;
  ASSERT_TRUE(t.pane_b);
  // Both panes share one new tab beside the tab of the workspace.
  EXPECT_EQ(app.tabs.size(), 2u);
  EXPECT_EQ(app.tabs.back().focused, t.pane_a);
  EXPECT_FALSE(app.screen.shows(Page::Compare));
  EXPECT_EQ(app.terminals.at(t.pane_a).start_folder, a_);
  EXPECT_EQ(app.terminals.at(*t.pane_b).start_folder, b_);
  refresh_test_states(app, app);
  EXPECT_EQ(app.compare.test_state_a.kind, TestTerminalState::Kind::WaitingForPrompt);

  auto bash = terminal::testing::bash_options(120, 24);
  bash.env["X"] = "0";
  terminal::TerminalSession& sa = start(t.pane_a, bash);
  // start() took its options by value, so this change reaches only B's shell.
  bash.env["X"] = "1";
  terminal::TerminalSession& sb = start(*t.pane_b, bash);
  // A command is typed only once its shell is ready, so the call is repeated until the queue is
  // empty.
  ASSERT_TRUE(wait_until([&] {
    handle_now(app, type_pending_test_commands(app, app, Clock::now()));
    return app.pending_test_commands.empty();
  }));
  // Typed, not run: each waits for Enter.
  for (auto* s : {&sa, &sb}) {
    ASSERT_TRUE(wait_until([&] { return grid_text(*s).find("(exit $X)") != std::string::npos; }));
    // A shell that is still at its prompt after the text has appeared shows that no Enter was
    // sent.
    EXPECT_TRUE(terminal::waiting_at_prompt(*s));
  }
  refresh_test_states(app, app);
  EXPECT_EQ(app.compare.test_state_a.kind, TestTerminalState::Kind::Ready);
  terminal::write_input(sa, "\r");
  terminal::write_input(sb, "\r");
  ASSERT_TRUE(wait_until([&] {
    refresh_test_states(app, app);
    return app.compare.test_state_a.kind == TestTerminalState::Kind::Finished &&
           app.compare.test_state_b.kind == TestTerminalState::Kind::Finished;
  }));
  EXPECT_EQ(app.compare.test_state_a.exit_code, 0);
  EXPECT_EQ(app.compare.test_state_b.exit_code, 1);
}

TEST_F(CompareTerminals, AShellWithoutPromptMarksGetsItAfterQuiet) {
  app.compare.test_command = "echo typed";
  handle_now(app, open_test_terminals(app, app));
  const auto t = *app.compare.test_terminals;
  terminal::SessionOptions dash;
  dash.profile = terminal::shell_profile_new("dash", "/bin/dash", {"-i"});
  dash.env["PS1"] = "% ";
  terminal::TerminalSession& s = start(t.pane_a, dash);
  // The prompt has to be visible first, so that the command is typed at a shell that is up.
  ASSERT_TRUE(
      wait_until([&] { return grid_text(s).find_first_not_of(" \n") != std::string::npos; }));
  TerminalPane& pane = app.terminals.at(t.pane_a);
  const auto now = Clock::now();
  // Silence is simulated by moving the last output back from a fixed now: 1000 ms is too short,
  // 1500 ms is enough. No real waiting is needed.
  pane.last_output_at = now - std::chrono::milliseconds(1000);
  handle_now(app, type_pending_test_commands(app, app, now));
  EXPECT_EQ(app.pending_test_commands.size(), 2u);  // not quiet long enough
  pane.last_output_at = now - std::chrono::milliseconds(1500);
  handle_now(app, type_pending_test_commands(app, app, now));
  ASSERT_EQ(app.pending_test_commands.size(), 1u);
  // Only A's entry is gone; B has no session yet and stays queued.
  EXPECT_EQ(app.pending_test_commands[0].pane_id, *t.pane_b);
  EXPECT_TRUE(wait_until([&] { return grid_text(s).find("echo typed") != std::string::npos; }))
      << grid_text(s);
  // B never started: dropped silently after 20 s.
  app.terminals.at(*t.pane_b).awaiting_first_size = true;
  handle_now(app, type_pending_test_commands(app, app, now + std::chrono::seconds(21)));
  EXPECT_TRUE(app.pending_test_commands.empty());
  EXPECT_FALSE(app.notice);
}

TEST_F(CompareTerminals, RefusedForAFolderThatIsNotLocalOrNoCommand) {
  app.compare.test_command = "   ";
  handle_now(app, open_test_terminals(app, app));
  EXPECT_FALSE(app.compare.test_terminals);
  app.compare.test_command = "make test";
  stdfs::remove_all(b_);
  // B's path still leads to a directory, but only through a link into A, where B's tests would run
  // on the wrong files.
  stdfs::create_directory_symlink(a_, b_);
  handle_now(app, open_test_terminals(app, app));
  EXPECT_FALSE(app.compare.test_terminals);
  EXPECT_EQ(app.notice, "No test terminals: " + b_.string() + " is not a local folder.");
  // A's folder is fine, yet no tab opens for it either: one refused side refuses both.
  EXPECT_EQ(app.tabs.size(), 1u);
}

// At the tab limit A's tab cannot open: B must not land beside a pane of
// another tab, and nothing waits to be typed.
TEST_F(CompareTerminals, AtTheTabLimitNothingOpensAndNothingWaits) {
  // Pane 1 belongs to the workspace, so ids go on from 2. Each added tab holds exactly one pane,
  // which makes the pane count below equal to the tab limit.
  for (std::uint64_t id = 2; app.tabs.size() < settings::kSessionMaxTabs; ++id) {
    app.tabs.push_back(Tab{PaneGrid::single(id), id});
    TerminalPane p;
    p.id = id;
    app.terminals.emplace(id, std::move(p));
  }
  auto grids = [&] {
    std::vector<PaneGrid> out;
    for (const Tab& t : app.tabs) out.push_back(t.panes);
    return out;
  };
  const auto before = grids();
  app.compare.test_command = "make test";
  app.screen.page = Page::Compare;
  update(app, Message{msg::RunCommand{Command(CommandKind::CompareOpenTests)}});
  // Comparing whole grids also catches a pane split into an existing tab, which the number of tabs
  // would not show.
  EXPECT_EQ(grids(), before);
  // A pane created before the tab was refused must not stay behind.
  EXPECT_EQ(app.terminals.size(), settings::kSessionMaxTabs);
  EXPECT_FALSE(app.compare.test_terminals);
  EXPECT_TRUE(app.pending_test_commands.empty());
  EXPECT_EQ(app.notice, std::string(kTooManyTabsNotice));
  EXPECT_FALSE(app.screen.shows(Page::Compare));
}

TEST_F(CompareTerminals, OnePromptForBothAgentsOnlyWhereItCannotRunLines) {
  const stdfs::path out_a = root_ / "a.out", out_b = root_ / "b.out";
  // A folder below the worktree counts as inside it, while wt-a-evil merely begins with the same
  // letters. Paths must therefore be compared by whole components.
  const std::uint64_t in_a = add_agent_pane(a_ / "sub", AgentKind::Claude);
  const std::uint64_t in_b = add_agent_pane(b_, AgentKind::Codex);
  add_agent_pane(root_ / "wt-a-evil", AgentKind::Claude);  // not inside A
  auto [pa, pb] = compare_agent_panes(app);
  ASSERT_EQ(pa.size(), 1u);
  ASSERT_EQ(pb.size(), 1u);
  EXPECT_EQ(pa[0].pane_id, in_a);

  terminal::TerminalSession& sa = start(in_a, agent("\\033[?2004h", out_a));
  // B turns bracketed paste on, then off again: the live mode decides.
  terminal::TerminalSession& sb = start(in_b, agent("\\033[?2004h\\033[?2004l", out_b));
  ASSERT_TRUE(wait_until([&] {
    return grid_text(sa).find("ready") != std::string::npos &&
           grid_text(sb).find("ready") != std::string::npos;
  }));
  app.terminals.at(in_b).modes.bracketed_paste = true;  // a stale refresh says on
  app.compare.prompt.text = "fix it\nthen test\r\n";
  // The text has two lines, so it may go only to a terminal with bracketed paste on. A gets it; B
  // is named in the notice with the reason.
  handle_now(app, insert_prompt_into_both(app));
  EXPECT_EQ(app.notice,
            "Inserted into Claude Code (tab 2), without Enter: read it there and press Enter "
            "yourself. Not inserted: Codex (tab 3) has not enabled bracketed paste, so the lines "
            "would run one by one.");
  // Bracketed, and without the trailing line break.
  EXPECT_TRUE(wait_until([&] { return fs::test::slurp(out_a).ends_with("\x1b[201~"); }))
      << fs::test::slurp(out_a);
  // The closing mark is written last, so once it is in the file the whole paste is there.
  const std::string got = fs::test::slurp(out_a);
  EXPECT_TRUE(got.starts_with("\x1b[200~fix it")) << got;
  // The start and the end are checked apart, which leaves open how the inner line break is sent.
  EXPECT_NE(got.find("then test\x1b[201~"), std::string::npos) << got;
  EXPECT_EQ(fs::test::slurp(out_b), "");

  // One line goes to both; an ended agent and a side without one are named.
  app.compare.prompt.text = "one line";
  handle_now(app, insert_prompt_into_both(app));
  EXPECT_EQ(app.notice,
            "Inserted into Claude Code (tab 2) and Codex (tab 3), without Enter: read it there "
            "and press Enter yourself.");
  EXPECT_TRUE(wait_until([&] { return fs::test::slurp(out_b) == "one line"; }));
  // A pane without a session is an agent that has ended, while an erased pane leaves its side with
  // no agent at all; the notice words the two cases differently.
  app.terminals.at(in_a).session.reset();
  app.terminals.erase(in_b);
  handle_now(app, insert_prompt_into_both(app));
  EXPECT_EQ(app.notice,
            "Nothing inserted. Not inserted: Claude Code (tab 2) has ended; B has no agent.");
}

}  // namespace
}  // namespace brisklane::app
