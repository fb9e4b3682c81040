/*
 * Runs comparison jobs against a real git repository and checks which of their answers the app
 * state accepts. The fixture edits the same line of f.txt in two linked worktrees, and each test
 * gets a Task from start_compare_job or update, runs its job in place and hands the message back
 * to update when it chooses. Holding messages back lets late and reordered answers be staged
 * without threads. The generation number in app.compare ties the tests together: it goes up with
 * each start and tells a current answer from an outdated one.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "../../git/git_fixture.hpp"
#include "../view_fixture.hpp"
#include "app/command_table.hpp"
#include "app/compare/actions.hpp"
#include "app/update.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;
using git::test::RepoTest;

std::vector<const Task::Job*> jobs(Task& t) {
  return t.all<Task::Job>();
}

// A repository with two linked worktrees, shown by the git panel.
class CompareSlice : public RepoTest {
 protected:
  void SetUp() override {
    // The user's and the system's git configuration never reach the test.
    std::string home = (stdfs::temp_directory_path() / "brisklane-home-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the string names the real directory only after this
    // call, and home_ must be set from it afterwards.
    ASSERT_NE(::mkdtemp(home.data()), nullptr);
    home_ = home;
    fs::test::spit(home_ / ".gitconfig",
                   "[user]\n\tname = Test User\n\temail = test@example.org\n"
                   "[init]\n\tdefaultBranch = main\n");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    // The environment has to be set before this, because git processes inherit it when they start.
    RepoTest::SetUp();
    write("f.txt", "1\n2\n");
    commit_all("base");
    a_ = dir_ / "wt-a";
    b_ = dir_ / "wt-b";
    git({"worktree", "add", "-q", "-b", "a", a_.string()});
    git({"worktree", "add", "-q", "-b", "b", b_.string()});
    write("f.txt", "1\nA\n", a_);
    write("f.txt", "1\nB\n", b_);
    app = testing::workspace(1);
    app.git.snapshot = GitReady{repo_, {}};
  }
  // Runs the one job of the task and hands its message to update.
  Task finish(Task t) {
    // The pointers refer to jobs held by the task, so t has to outlive the run. A task without a
    // job fails the expectation and yields Task::none().
    auto js = jobs(t);
    EXPECT_EQ(js.size(), 1u);
    if (js.empty()) return Task::none();
    return update(app, js.front()->run());
  }
  // Runs the job but keeps its message from update, so the caller can deliver it late or out of
  // order. The task must hold a job.
  Message run_job(Task& t) {
    auto js = jobs(t);
    EXPECT_EQ(js.size(), 1u);
    return js.front()->run();
  }

  void TearDown() override {
    RepoTest::TearDown();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    stdfs::remove_all(home_, ec);
  }

  stdfs::path home_, a_, b_;
  App app;
};

TEST_F(CompareSlice, OnlyTheNewestComparisonCounts) {
  Task first = start_compare_job(app, app);
  Task second = start_compare_job(app, app);
  Message older = run_job(first);
  Message newer = run_job(second);
  update(app, std::move(newer));
  EXPECT_FALSE(app.compare.busy);
  ASSERT_TRUE(app.compare.result);
  EXPECT_EQ(app.compare.result->generation, 2u);
  EXPECT_EQ(app.compare.worktree_a, a_);
  // A late older result changes nothing, not even the in-flight mark.
  start_compare_job(app, app);
  ASSERT_TRUE(app.compare.busy);
  // This answer carries generation 1 while 2 is stored and a third comparison is in flight, so it
  // may neither replace the result nor clear busy.
  update(app, std::move(older));
  EXPECT_TRUE(app.compare.busy);
  EXPECT_EQ(app.compare.result->generation, 2u);
}

TEST_F(CompareSlice, NothingRunsForAPausedRepository) {
  app.git.snapshot = GitPaused{repo_, {"core.fsmonitor"}};
  Task t = start_compare_job(app, app);
  EXPECT_TRUE(jobs(t).empty());
  // Still 0 shows that no comparison was begun at all, which an empty job list alone would not
  // prove.
  EXPECT_EQ(app.compare.generation, 0u);
  app.screen.page = Page::Compare;
  update(app, Message{msg::FastTick{}});
  EXPECT_EQ(app.compare.generation, 0u);
}

TEST_F(CompareSlice, ChoosingTheOtherSidesWorktreeSwapsAndSwapExchanges) {
  finish(start_compare_job(app, app));
  app.compare.selected_file = "f.txt";
  // The sides were (wt-a, wt-b). Picking wt-b for A would put it on both, so B takes A's old
  // worktree: (wt-b, wt-a).
  Task t = update(app, Message{msg::ComparePickA{WorktreeChoice{b_}}});
  EXPECT_EQ(app.compare.worktree_a, b_);
  EXPECT_EQ(app.compare.worktree_b, a_);
  EXPECT_FALSE(app.compare.selected_file);
  finish(std::move(t));
  EXPECT_EQ(app.compare.result->sides->first.worktree.path, b_.string());

  app.screen.page = Page::Compare;
  ASSERT_TRUE(command_enabled(app, Command(CommandKind::CompareSwap)));
  t = update(app, Message{msg::RunCommand{Command(CommandKind::CompareSwap)}});
  finish(std::move(t));
  EXPECT_EQ(app.compare.result->sides->first.worktree.path, a_.string());
  EXPECT_EQ(app.compare.result->sides->second.worktree.path, b_.string());
}

TEST_F(CompareSlice, SideBySideResultsArriveInAnyOrder) {
  finish(start_compare_job(app, app));
  Task click = update(app, Message{msg::CompareSelectFile{"f.txt"}});
  Message first = run_job(click);
  // The result restarts the view's job; its answer is the newest.
  Task again = start_side_by_side(app, "f.txt", false);
  Message second = run_job(again);
  update(app, std::move(second));
  ASSERT_TRUE(app.compare.side_by_side && app.compare.side_by_side->result);
  const auto shown = app.compare.side_by_side->result->generation;
  // Both answers are for f.txt in the same folders, so only the generation can tell that this one
  // is outdated.
  update(app, std::move(first));
  EXPECT_EQ(app.compare.side_by_side->result->generation, shown);
  EXPECT_TRUE(app.compare.side_by_side->result->rows);
}

TEST_F(CompareSlice, AFileLeftBehindOrOtherFoldersDropTheAnswer) {
  finish(start_compare_job(app, app));
  Task x = update(app, Message{msg::CompareSelectFile{"f.txt"}});
  Message for_x = run_job(x);
  // Selecting g.txt opens a new state without a result. The held answer names f.txt and is
  // dropped; the job for g.txt is never run.
  Task y = update(app, Message{msg::CompareSelectFile{"g.txt"}});
  update(app, std::move(for_x));
  EXPECT_FALSE(app.compare.side_by_side->result);
  EXPECT_EQ(app.compare.side_by_side->file, "g.txt");
  // A refresh in which the selected file no longer differs clears it.
  write("f.txt", "1\n2\n", a_);
  // With both copies back at the base text, the next result has no entry for f.txt, which clears
  // the selection and the open side-by-side state.
  write("f.txt", "1\n2\n", b_);
  app.compare.selected_file = "f.txt";
  finish(start_compare_job(app, app));
  EXPECT_FALSE(app.compare.selected_file);
  EXPECT_FALSE(app.compare.side_by_side);
}

TEST_F(CompareSlice, TheUsersTestCommandHoldsForItsRepository) {
  // An empty Makefile in A is enough for "make test" to be detected.
  write("Makefile", "", a_);
  finish(start_compare_job(app, app));
  EXPECT_EQ(app.compare.test_command, "make test");
  update(app, Message{msg::CompareTestCommandChanged{"make check"}});
  finish(start_compare_job(app, app));
  EXPECT_EQ(app.compare.test_command, "make check");
  // Another repository: the detected command again.
  const stdfs::path other = dir_ / "other";
  stdfs::create_directories(other);
  git_in(other, {"init", "-q"});
  // The new repository has no Makefile, so the detected command is empty and the edited mark is
  // reset along with it.
  app.git.snapshot = GitReady{other, {}};
  finish(start_compare_job(app, app));
  EXPECT_EQ(app.compare.test_command, "");
  EXPECT_FALSE(app.compare.test_command_edited);
}

TEST_F(CompareSlice, TheTickComparesAgainOnlyWhenStale) {
  app.screen.page = Page::Compare;
  finish(start_compare_job(app, app));
  const auto now = std::chrono::steady_clock::now();
  // The limit is exclusive: a result aged exactly 10 s is still fresh, and one of 10,001 ms is
  // stale. A result that finishes after the given time also counts as fresh.
  EXPECT_FALSE(compare_due(app, app.compare.result->finished_at + std::chrono::seconds(10)));
  EXPECT_TRUE(
      compare_due(app, app.compare.result->finished_at + std::chrono::milliseconds(10'001)));
  EXPECT_FALSE(compare_due(app, app.compare.result->finished_at - std::chrono::seconds(60)));
  (void)now;
  const auto generation = app.compare.generation;
  update(app, Message{msg::FastTick{}});  // fresh: no new comparison
  EXPECT_EQ(app.compare.generation, generation);
  // A result of another repository path is due at once, whatever its age.
  app.git.snapshot = GitReady{dir_, {}};
  EXPECT_TRUE(compare_due(app, std::chrono::steady_clock::now()));
}

}  // namespace
}  // namespace brisklane::app
