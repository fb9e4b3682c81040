// The git panel's jobs against real git in temporary repositories, and the
// handling of their results without a window.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../fs/temp_dir.hpp"
#include "app/command_table.hpp"
#include "app/git/actions.hpp"
#include "app/git/commands.hpp"
#include "app/update.hpp"
#include "git/runner.hpp"
#include "git_app_fixture.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;

using testing::drain;

// Runs the git panel's jobs against a real repository and checks what they leave in app_.git. A
// typical test changes files through write and git, gets a Task from a panel function or from
// update, and passes it to drain so that the results come back into the app. The stored snapshot
// does not follow the disk by itself: after a change made outside the app, a test has to drain
// another refresh before reading it. Where the order of results matters, a job is run by hand and
// its message delivered later.
class GitPanelTest : public testing::GitRepoTest {
 protected:
  void git(std::vector<std::string> args) { GitRepoTest::git(repo_, std::move(args)); }
  void write(const std::string& rel, const std::string& text) { fs::test::spit(repo_ / rel, text); }
  void commit_all(const std::string& message) {
    git({"add", "-A"});
    git({"commit", "-q", "-m", message});
  }
  const GitReady* ready() const { return ready_snapshot(app_.git); }
  // Folds three states into one string: no result yet, a success text, or git's failure with an
  // "error: " prefix. A failed comparison then prints git's own message.
  std::string last_result() const {
    if (!app_.git.last_result) return "(none)";
    return app_.git.last_result->ok() ? app_.git.last_result->value()
                                      : "error: " + app_.git.last_result->error();
  }
};

TEST_F(GitPanelTest, PausedRepositoryIsReadOnlyAfterTrust) {
  // Git can run the value of core.fsmonitor as a command during a status, so this setting alone is
  // a reason to pause.
  git({"config", "core.fsmonitor", "touch marker"});
  write("a.txt", "a\n");
  const stdfs::path hook = repo_ / ".git" / "hooks" / "pre-commit";
  fs::test::spit(hook, "#!/bin/sh\ntouch hook-marker\n");
  ::chmod(hook.c_str(), 0755);

  drain(app_, refresh_git_panel(app_, app_, true));
  ASSERT_TRUE(app_.git.snapshot);
  const auto* paused = std::get_if<GitPaused>(&*app_.git.snapshot);
  ASSERT_NE(paused, nullptr);
  // The vectors are compared in order, so the config entry has to come before the hook.
  EXPECT_EQ(paused->programs,
            (std::vector<std::string>{"core.fsmonitor touch marker", "hook pre-commit"}));
  // a.txt is there to be staged, so it is the paused state that keeps staging disabled while
  // trusting stays available.
  EXPECT_TRUE(enabled::git_paused(app_, Command(CommandKind::GitTrustRepository)));
  EXPECT_FALSE(enabled::unstaged_changes(app_, Command(CommandKind::GitStageAll)));
  // Nothing changes a paused repository.
  drain(app_, git_stage_all(app_, app_));
  // This message does not pass through RunCommand, so the enabled check above cannot be what stops
  // it. The handler has to refuse by itself.
  drain(app_, update(app_, msg::StagePaths{{"a.txt"}}));
  drain(app_, show_diff(app_, app_, "a.txt", DiffMode::Untracked));
  EXPECT_FALSE(app_.git.last_result);
  EXPECT_FALSE(app_.git.diff);
  // A refresh without trust stays paused.
  drain(app_, refresh_git_panel(app_, app_, true));
  EXPECT_TRUE(std::holds_alternative<GitPaused>(*app_.git.snapshot));

  // Trusting also reads the repository again: the drained task leaves a ready snapshot without a
  // separate refresh.
  drain(app_, update(app_, msg::RunCommand{Command(CommandKind::GitTrustRepository)}));
  ASSERT_NE(ready(), nullptr);
  EXPECT_EQ(app_.git.trusted_roots.size(), 1u);
  // A marker file left in the work tree by the paused refreshes would show up here as a second
  // untracked entry.
  ASSERT_EQ(ready()->status.entries.size(), 1u);
  EXPECT_TRUE(ready()->status.entries[0].untracked);
}

TEST_F(GitPanelTest, TrustedRootsMatchPathSpellingsButNotLetterCase) {
  // The repository needs a configured program, or there would be nothing to pause for and the
  // untrusted case would pass too.
  git({"config", "core.pager", "less"});
  // A trailing slash and a "." component still name the trusted root. REPO must not match, even on
  // a file system that ignores letter case.
  const std::vector<std::pair<stdfs::path, bool>> cases = {
      {repo_, true},
      {repo_.string() + "/", true},
      {repo_.parent_path() / "." / "repo", true},
      {repo_.parent_path() / "REPO", false},
  };
  for (const auto& [trusted, passes] : cases) {
    // The request is built by hand and the job called directly, so the trusted root is the one
    // thing that differs between cases.
    GitPanelRequest request{repo_, {trusted}, std::nullopt, false, 1};
    auto refresh = git_panel_job(request);
    EXPECT_EQ(std::holds_alternative<GitReady>(refresh.snapshot), passes) << trusted;
  }
}

TEST_F(GitPanelTest, OutsideAnyRepositoryClearsCommitsAndBranches) {
  // Recent commits and branches are read while the git panel is the visible one, so it has to be
  // open before the refresh.
  app_.side_panel = SidePanel::Git;
  write("a.txt", "a\n");
  commit_all("first");
  drain(app_, refresh_git_panel(app_, app_, true));
  ASSERT_NE(ready(), nullptr);
  ASSERT_TRUE(app_.git.recent && app_.git.recent->ok());
  EXPECT_EQ(app_.git.recent->value().size(), 1u);
  ASSERT_TRUE(app_.git.branches && app_.git.branches->ok());

  const stdfs::path outside = dir_ / "plain";
  stdfs::create_directories(outside);
  app_.start_folder = outside;
  // The tick is what notices that the work folder has changed; no refresh is requested here.
  drain(app_, update(app_, msg::GitTick{}));
  ASSERT_TRUE(app_.git.snapshot);
  EXPECT_TRUE(std::holds_alternative<GitNotRepository>(*app_.git.snapshot));
  // Kept lists would show the commits and branches of the previous repository beside a folder that
  // has none.
  EXPECT_FALSE(app_.git.recent);
  EXPECT_FALSE(app_.git.branches);
}

TEST_F(GitPanelTest, HiddenPanelKeepsTheStoredLists) {
  app_.side_panel = SidePanel::Git;
  write("a.txt", "a\n");
  commit_all("first");
  drain(app_, refresh_git_panel(app_, app_, true));
  app_.side_panel.reset();
  write("b.txt", "b\n");
  commit_all("second");
  drain(app_, refresh_git_panel(app_, app_, true));
  ASSERT_TRUE(app_.git.recent && app_.git.recent->ok());
  // The repository now has two commits. A count of one shows that the refresh with the panel
  // closed left the list alone.
  EXPECT_EQ(app_.git.recent->value().size(), 1u);
}

TEST_F(GitPanelTest, ResultsForAnotherFolderOrOlderThanTheShownOneAreDropped) {
  write("a.txt", "a\n");
  // Two reads of one folder: the older one arrives last and is dropped.
  Task first = refresh_git_panel(app_, app_, true);
  // Both tasks exist before either job runs, so the second is the newer request whatever order the
  // results arrive in.
  Task second = refresh_git_panel(app_, app_, true);
  // This result is taken before b.txt exists, so it holds one entry while the second read finds
  // two.
  auto older = std::get<Task::Job>(first.ops().at(0)).run();
  write("b.txt", "b\n");
  drain(app_, std::move(second));
  ASSERT_NE(ready(), nullptr);
  EXPECT_EQ(ready()->status.entries.size(), 2u);
  // Accepting the late result would take the count from two back to one.
  drain(app_, update(app_, std::move(older)));
  EXPECT_EQ(ready()->status.entries.size(), 2u);

  // A read for a folder that is no longer the work folder changes nothing.
  Task stale = refresh_git_panel(app_, app_, true);
  app_.start_folder = dir_;
  auto value = std::get<Task::Job>(stale.ops().at(0)).run();
  write("c.txt", "c\n");
  // The returned task is not drained, so the read for the new folder is still pending and can be
  // checked below.
  update(app_, std::move(value));
  EXPECT_EQ(ready()->status.entries.size(), 2u);
  // The new work folder is read at once instead.
  EXPECT_EQ(app_.git.pending_request, dir_);
}

TEST_F(GitPanelTest, AnUnresolvedConflictDisablesTheCommit) {
  write("a.txt", "base\n");
  commit_all("base");
  // Both branches change the same line of a.txt from a common base, which git cannot merge by
  // itself.
  git({"checkout", "-q", "-b", "other"});
  write("a.txt", "theirs\n");
  commit_all("theirs");
  git({"checkout", "-q", "main"});
  write("a.txt", "ours\n");
  commit_all("ours");
  // The result has two levels: ok tells that git ran, and code is its exit status, which is
  // nonzero on a conflict.
  auto merge = git::run_git(repo_, {"merge", "-q", "other"}, std::chrono::seconds(30));
  ASSERT_TRUE(merge.ok());
  ASSERT_NE(merge.value().code, 0) << "the merge should stop on a conflict";
  // With b.txt staged and a message typed, the conflict is the one thing left that can disable the
  // commit.
  write("b.txt", "b\n");
  git({"add", "b.txt"});
  drain(app_, refresh_git_panel(app_, app_, true));
  ASSERT_NE(ready(), nullptr);

  // A staged file and a message, but a.txt is still conflicted.
  app_.git.commit_message.text = "merge";
  const Command commit(CommandKind::GitCommit);
  EXPECT_FALSE(command_enabled(app_, commit));
  drain(app_, update(app_, msg::RunCommand{commit}));
  EXPECT_FALSE(app_.git.last_result);

  write("a.txt", "both\n");
  // Adding the file replaces its conflict stages in the index with one entry, which is how git
  // marks it resolved.
  git({"add", "a.txt"});
  drain(app_, refresh_git_panel(app_, app_, true));
  EXPECT_TRUE(command_enabled(app_, commit));
}

TEST_F(GitPanelTest, EachChangeKindReportsItsText) {
  write("a.txt", "a\n");
  write("b.txt", "b\n");
  drain(app_, refresh_git_panel(app_, app_, true));
  drain(app_, update(app_, msg::StagePaths{{"a.txt"}}));
  EXPECT_EQ(last_result(), "Staged a.txt");
  drain(app_, update(app_, msg::UnstagePaths{{"a.txt"}}));  // no commit yet
  EXPECT_EQ(last_result(), "Unstaged a.txt");
  // The unstage above made a.txt untracked again, so both files are counted.
  drain(app_, update(app_, msg::RunCommand{Command(CommandKind::GitStageAll)}));
  EXPECT_EQ(last_result(), "Staged 2 files");
  // Staged changes alone do not enable the commit: it needs a message.
  const Command commit(CommandKind::GitCommit);
  EXPECT_FALSE(command_enabled(app_, commit));
  // A message of nothing but white space counts as empty.
  app_.git.commit_message.text = "  \n ";
  EXPECT_FALSE(command_enabled(app_, commit));
  app_.git.commit_message.text = "first commit\n\nbody";
  EXPECT_TRUE(command_enabled(app_, commit));
  drain(app_, update(app_, msg::RunCommand{Command(CommandKind::GitCommit)}));
  // Finding the prefix at position 0 is a starts-with test; the text between it and the subject is
  // left open.
  EXPECT_EQ(last_result().rfind("Committed ", 0), 0u) << last_result();
  EXPECT_NE(last_result().find("first commit"), std::string::npos);
  EXPECT_TRUE(app_.git.commit_message.text.empty());
  ASSERT_NE(ready(), nullptr);
  EXPECT_TRUE(ready()->status.entries.empty());

  // The spaces around the name are trimmed before git sees it.
  app_.git.new_branch_name = "  topic ";
  drain(app_, update(app_, msg::CreateBranchSubmit{}));
  EXPECT_EQ(last_result(), "Created and switched to topic");
  EXPECT_TRUE(app_.git.new_branch_name.empty());
  EXPECT_EQ(ready()->status.branch.head, "topic");

  // Switching takes two messages: asking stores the branch, and confirming runs the switch and
  // clears it.
  drain(app_, update(app_, msg::AskSwitchBranch{"main"}));
  drain(app_, update(app_, msg::ConfirmSwitchBranch{}));
  EXPECT_EQ(last_result(), "Switched to main");
  EXPECT_EQ(ready()->status.branch.head, "main");
  EXPECT_FALSE(app_.git.switch_branch);

  // A failure keeps the typed name and shows git's text.
  app_.git.new_branch_name = "topic";
  // The branch topic already exists, so git refuses to create it.
  drain(app_, update(app_, msg::CreateBranchSubmit{}));
  EXPECT_EQ(last_result().rfind("error: ", 0), 0u);
  EXPECT_EQ(app_.git.new_branch_name, "topic");
  EXPECT_FALSE(app_.git.job_busy);
}

TEST_F(GitPanelTest, SecondChangeWhileOneRunsIsIgnored) {
  write("a.txt", "a\n");
  drain(app_, refresh_git_panel(app_, app_, true));
  // The task is kept and not drained, so the change still counts as running.
  Task first = update(app_, msg::StagePaths{{"a.txt"}});
  EXPECT_EQ(first.all<Task::Job>().size(), 1u);
  EXPECT_TRUE(update(app_, msg::StagePaths{{"a.txt"}}).empty());
  // A job can end without a result. The busy flag must be cleared then too, or later changes would
  // be ignored for good.
  update(app_, msg::TaskFailed{kGitChangeJob});
  EXPECT_FALSE(app_.git.job_busy);
}

TEST_F(GitPanelTest, DiffAndCommitViewsKeepOnlyTheAnswerAskedFor) {
  write("a.txt", "one\n");
  commit_all("first");
  write("a.txt", "two\n");
  drain(app_, refresh_git_panel(app_, app_, true));
  drain(app_, update(app_, msg::ShowDiff{"a.txt", DiffMode::WorkingTree}));
  ASSERT_TRUE(app_.git.diff && app_.git.diff->diff && app_.git.diff->diff->ok());
  const auto& lines = app_.git.diff->diff->value().lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "+two"), lines.end());
  // The staged diff of the same path asked now; the old answer is dropped.
  update(app_, msg::ShowDiff{"a.txt", DiffMode::Staged});
  // The path matches and only the mode differs, so comparing paths alone would let this stale
  // answer in.
  update(app_, msg::DiffLoaded{"a.txt", DiffMode::WorkingTree, DiffText{{"stale"}, false}});
  EXPECT_FALSE(app_.git.diff->diff);

  drain(app_, git_history(app_, app_));
  ASSERT_TRUE(app_.git.history && app_.git.history->history);
  ASSERT_TRUE(app_.git.history->history->log.ok());
  ASSERT_EQ(app_.git.history->history->log.value().size(), 1u);
  const std::string hash = app_.git.history->history->log.value()[0].hash;
  update(app_, msg::ShowCommit{hash});
  // No commit asked for here has this hash, so the answer must not fill the view.
  update(app_, msg::CommitLoaded{"0000", DiffText{{"other"}, false}});
  EXPECT_FALSE(app_.git.history->commit);
}

TEST_F(GitPanelTest, HistoryOfAnUnbornBranchIsEmpty) {
  drain(app_, refresh_git_panel(app_, app_, true));
  drain(app_, git_history(app_, app_));
  ASSERT_TRUE(app_.git.history && app_.git.history->history);
  // git log fails on a branch without commits, yet the job has to report success with an empty
  // list.
  ASSERT_TRUE(app_.git.history->history->log.ok()) << app_.git.history->history->log.error();
  EXPECT_TRUE(app_.git.history->history->log.value().empty());
  ASSERT_TRUE(app_.git.history->history->activity.ok());
  EXPECT_EQ(app_.git.history->history->activity.value().total, 0u);
}

TEST_F(GitPanelTest, OnlyPathsInsideTheRepositoryOpenInTheViewer) {
  stdfs::create_directories(dir_ / "elsewhere");
  // As text, link/x lies inside the repository. Only resolving the link shows that it leads out.
  stdfs::create_directory_symlink(dir_ / "elsewhere", repo_ / "link");
  write("a.txt", "a\n");
  drain(app_, refresh_git_panel(app_, app_, true));
  // In "sub/../../x" the first ".." undoes sub and the second leaves the root. The name with a
  // zero byte needs its length given, or the string would end after "a".
  const std::vector<std::pair<std::string, bool>> cases = {
      {"a.txt", true},        {"../x", false},   {"sub/../../x", false},          {"", false},
      {"/etc/passwd", false}, {"link/x", false}, {std::string("a\0b", 3), false},
  };
  for (const auto& [path, opens] : cases) {
    // A notice left by the previous case would hide a missing one or spoil a case that opens.
    app_.notice.reset();
    Task task = update(app_, msg::OpenChangedFile{path});
    EXPECT_EQ(task.all<Task::Send>().size(), opens ? 1u : 0u) << path;
    EXPECT_EQ(app_.notice.has_value(), !opens) << path;
    if (!opens) {
      EXPECT_EQ(*app_.notice, "Not opened: " + path + " is outside the repository.");
    }
  }
}

}  // namespace
}  // namespace brisklane::app
