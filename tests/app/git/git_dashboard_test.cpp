// The Git Control Center's loader, its refresh rules and the worktree
// commands, against real git in temporary repositories with linked
// worktrees, without a window.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../fs/temp_dir.hpp"
#include "app/git/actions.hpp"
#include "app/git/commands.hpp"
#include "app/update.hpp"
#include "fs/path_equal.hpp"
#include "git/paths.hpp"
#include "git/runner.hpp"
#include "git_app_fixture.hpp"

namespace brisklane::app {
namespace {

namespace stdfs = std::filesystem;

using testing::drain;

// Counts the jobs without running them, so a test can tell whether a load would start;
// holds_alternative adds 1 for a job and 0 for other operations.
std::size_t jobs_in(const Task& task) {
  std::size_t n = 0;
  for (const auto& op : task.ops()) n += std::holds_alternative<Task::Job>(op);
  return n;
}

class GitDashboardTest : public testing::GitRepoTest {
 protected:
  // The base class has to run first: it sets the private home and creates repo_, which the commit
  // needs. The commit is needed in turn because the worktrees added later branch off it.
  void SetUp() override {
    GitRepoTest::SetUp();
    write(repo_ / "a.txt", "a\n");
    git(repo_, {"add", "-A"});
    git(repo_, {"commit", "-q", "-m", "first"});
  }

  void write(const stdfs::path& path, const std::string& text) { fs::test::spit(path, text); }
  // The folder lies beside the repository and not inside it, so a new worktree does not show up as
  // an untracked file of the main one. Without `detached` it gets a branch of its own, such as
  // b-plain for "plain", since git refuses to check out one branch in two worktrees.
  stdfs::path add_worktree(const std::string& name, bool detached = false) {
    const stdfs::path folder = dir_ / "wt" / name;
    if (detached)
      git(repo_, {"worktree", "add", "-q", "--detach", folder.string()});
    else
      git(repo_, {"worktree", "add", "-q", "-b", "b-" + name, folder.string()});
    return folder;
  }
  // Opens the page and reads everything once.
  void open_page() {
    // The command only starts the reading; drain runs the jobs and their follow-ups, so the record
    // is complete when this returns.
    drain(app_, update(app_, msg::RunCommand{Command(CommandKind::GitDashboard)}));
  }
  // Needs a loaded record whose worktree list was read successfully, so tests call open_page
  // first. The reference points into that record and must not be kept across a refresh.
  const std::vector<WorktreeEntry>& worktrees() const {
    return app_.git_dashboard.data->worktrees.value();
  }
  // Gives nullptr for a folder that is not listed, which is how the tests check that a removed
  // worktree has left the page. The pointer goes into the current record and is stale after the
  // next load.
  const WorktreeEntry* entry(const stdfs::path& folder) const {
    for (const auto& e : worktrees())
      if (fs::paths_equal(e.worktree.path, folder)) return &e;
    return nullptr;
  }
  // Builds the command as the page's buttons do: the worktree is named by its path key, not by its
  // position in the list.
  static Command key_command(CommandKind kind, const stdfs::path& folder) {
    return Command::with_key(kind, git::path_key(folder));
  }
};

TEST_F(GitDashboardTest, FourteenWorktreesAreReadByTheirRules) {
  // Without this extension git refuses `config --worktree` in a repository with several worktrees.
  // With it, the setting made below stays with one worktree instead of reaching them all.
  git(repo_, {"config", "extensions.worktreeConfig", "true"});
  std::vector<stdfs::path> linked;
  // The main worktree takes position 0, so linked[i] is expected at position i + 1. Two-digit
  // names keep the order by name equal to the order of creation. The second one, w02, is detached.
  for (int i = 1; i <= 13; ++i) linked.push_back(add_worktree(fmt::format("w{:02}", i), i == 2));
  write(linked[0] / "new.txt", "x\n");
  // Together with the untracked new.txt this makes two changes, the WorktreeRead{2, 0} expected at
  // position 1.
  write(linked[0] / "a.txt", "changed\n");
  stdfs::remove_all(linked[2]);  // deleted by hand, still listed
  // core.fsmonitor can name a program that git runs while it reads the status. This one would
  // create a file, so the file's absence shows that the program did not run.
  git(linked[3], {"config", "--worktree", "core.fsmonitor", "touch marker"});

  open_page();
  ASSERT_TRUE(app_.git_dashboard.data);
  ASSERT_TRUE(app_.git_dashboard.data->worktrees.ok())
      << app_.git_dashboard.data->worktrees.error();
  ASSERT_EQ(worktrees().size(), 14u);
  // The pair in WorktreeRead is changes, then conflicts. Positions 12 and 13 are ordinary folders
  // and still come back unread, which places the cutoff right after position 11.
  const std::vector<std::pair<std::size_t, WorktreeState>> cases = {
      {0, WorktreeCurrent{}},       {1, WorktreeRead{2, 0}},   {2, WorktreeRead{0, 0}},
      {3, WorktreeFolderMissing{}}, {4, WorktreeNeedsTrust{}}, {5, WorktreeRead{0, 0}},
      {11, WorktreeRead{0, 0}},     {12, WorktreeNotRead{}},   {13, WorktreeNotRead{}},
  };
  for (const auto& [position, state] : cases)
    EXPECT_EQ(worktrees()[position].state, state) << "position " << position;
  EXPECT_TRUE(worktrees()[2].worktree.detached);
  EXPECT_TRUE(worktrees()[3].worktree.prunable);
  // The state alone would not prove this: the program could have run before the worktree was
  // marked as needing trust.
  EXPECT_FALSE(stdfs::exists(linked[3] / "marker"));

  // The rest of the record is read beside the worktrees.
  const DashboardData& data = *app_.git_dashboard.data;
  ASSERT_TRUE(data.commits.ok());
  EXPECT_EQ(data.commits.value().size(), 1u);
  ASSERT_TRUE(data.activity.ok());
  // The chart's record spans 30 days even though the repository has a single commit, made today;
  // days without commits are part of it.
  EXPECT_EQ(data.activity.value().days.size(), 30u);
  EXPECT_EQ(data.activity.value().total, 1u);
  ASSERT_TRUE(data.branches.ok());
  EXPECT_TRUE(data.unstaged.ok() && data.staged.ok());

  // A trusted worktree is read at the next refresh.
  app_.git.trusted_roots.push_back(linked[3].string() + "/");
  // The root was added with a trailing slash, so the trust lookup has to accept that spelling of
  // the folder.
  drain(app_, update(app_, msg::RunCommand{Command(CommandKind::GitRefresh)}));
  EXPECT_EQ(worktrees()[4].state, (WorktreeState{WorktreeRead{0, 0}}));
  // Trust allows the status to be read, but the configured program still must not run.
  EXPECT_FALSE(stdfs::exists(linked[3] / "marker"));
}

// Needs a file system that tells upper from lower case; elsewhere the second folder would be the
// first one again.
TEST_F(GitDashboardTest, WorktreesDifferingOnlyInCaseAreReadAndRemovedSeparately) {
  const stdfs::path upper = add_worktree("Repo");
  const stdfs::path lower = add_worktree("repo");
  write(upper / "u1.txt", "1\n");
  write(upper / "u2.txt", "2\n");
  write(lower / "l1.txt", "1\n");
  open_page();
  ASSERT_NE(entry(upper), nullptr);
  ASSERT_NE(entry(lower), nullptr);
  // The counts differ on purpose, two against one: a lookup that folded case would give both
  // entries the same state or swap them.
  EXPECT_EQ(entry(upper)->state, (WorktreeState{WorktreeRead{2, 0}}));
  EXPECT_EQ(entry(lower)->state, (WorktreeState{WorktreeRead{1, 0}}));

  // git refuses a worktree with untracked files; the notice says so.
  drain(app_, update(app_, msg::RunCommand{key_command(CommandKind::RemoveWorktree, lower)}));
  // The command only opens the dialog with the folder and branch it found. Nothing is removed
  // until RemoveWorktreeConfirm arrives.
  ASSERT_TRUE(app_.remove_worktree_dialog);
  EXPECT_EQ(app_.remove_worktree_dialog->folder, lower);
  EXPECT_EQ(app_.remove_worktree_dialog->branch, "b-repo");
  drain(app_, update(app_, msg::RemoveWorktreeConfirm{}));
  EXPECT_FALSE(app_.remove_worktree_dialog);
  ASSERT_TRUE(app_.notice);
  // rfind with start 0 matches at the very beginning or not at all, so this tests the prefix and
  // leaves git's own wording open.
  EXPECT_EQ(app_.notice->rfind("git did not remove the worktree: ", 0), 0u) << *app_.notice;
  EXPECT_TRUE(stdfs::exists(lower));

  // With its one untracked file gone the worktree is clean, and git accepts the same removal it
  // refused before.
  stdfs::remove(lower / "l1.txt");
  drain(app_, update(app_, msg::RunCommand{Command(CommandKind::GitRefresh)}));
  drain(app_, update(app_, msg::RunCommand{key_command(CommandKind::RemoveWorktree, lower)}));
  drain(app_, update(app_, msg::RemoveWorktreeConfirm{}));
  // The notice of the refused attempt must not outlive a removal that worked.
  EXPECT_FALSE(app_.notice);
  EXPECT_FALSE(stdfs::exists(lower));
  EXPECT_TRUE(stdfs::exists(upper / "u1.txt"));
  // The removal's result read the page again.
  EXPECT_EQ(entry(lower), nullptr);
  ASSERT_NE(entry(upper), nullptr);
  // The main worktree and `upper` are left.
  EXPECT_EQ(worktrees().size(), 2u);
}

TEST_F(GitDashboardTest, RemoveAndTerminalFollowTheirRules) {
  const stdfs::path plain = add_worktree("plain");
  const stdfs::path locked = add_worktree("locked");
  git(repo_, {"worktree", "lock", locked.string()});
  const stdfs::path busy = add_worktree("busy");
  const stdfs::path gone = add_worktree("gone");
  stdfs::remove_all(gone);
  // A terminal inside a worktree's subfolder holds it.
  stdfs::create_directories(busy / "sub");
  // The pane has no running session; its start folder is enough to count as a terminal inside the
  // worktree.
  TerminalPane pane;
  pane.id = 7;
  pane.start_folder = busy / "sub";
  app_.terminals.emplace(7, std::move(pane));
  open_page();

  // The two permissions differ: a lock, an open terminal or being the main worktree rules out
  // removal but not a new terminal, while a missing or unlisted folder rules out both.
  const struct {
    stdfs::path folder;
    bool removable;
    bool terminal;
  } cases[] = {
      {repo_, false, true},  // the main worktree, shown
      {plain, true, true},
      {locked, false, true},
      {busy, false, true},
      {gone, false, false},
      {dir_ / "unlisted", false, false},
  };
  for (const auto& c : cases) {
    // The same check serves both commands and decides by the command's kind, so each folder is
    // asked about twice.
    EXPECT_EQ(enabled::worktree_known(app_, key_command(CommandKind::RemoveWorktree, c.folder)),
              c.removable)
        << c.folder;
    EXPECT_EQ(enabled::worktree_known(app_, key_command(CommandKind::WorktreeTerminal, c.folder)),
              c.terminal)
        << c.folder;
  }
  EXPECT_EQ(worktree_terminal_folder(app_, git::path_key(plain)), plain);

  // A worktree shown from its own folder is not removable either.
  app_.start_folder = plain;
  // The tick notices the new start folder, and drain runs the reads that follow, so the page moves
  // to `plain` without an explicit refresh.
  drain(app_, update(app_, msg::GitTick{}));
  EXPECT_FALSE(enabled::worktree_known(app_, key_command(CommandKind::RemoveWorktree, plain)));
  ASSERT_NE(entry(plain), nullptr);
  EXPECT_EQ(entry(plain)->state, (WorktreeState{WorktreeCurrent{}}));
  // The main worktree is no longer the one shown, so it is now read like the others and comes back
  // clean.
  EXPECT_EQ(entry(repo_)->state, (WorktreeState{WorktreeRead{0, 0}}));
}

TEST_F(GitDashboardTest, ABareMainWorktreeIsNeverReadNorOffered) {
  const stdfs::path bare = dir_ / "bare.git";
  git(dir_, {"clone", "-q", "--bare", repo_.string(), bare.string()});
  const stdfs::path linked = dir_ / "linked";
  git(bare, {"worktree", "add", "-q", "-b", "topic", linked.string()});
  // The page is opened from the linked worktree, because the bare repository has no checked-out
  // files to show.
  app_.start_folder = linked;
  open_page();
  ASSERT_TRUE(app_.git_dashboard.data && app_.git_dashboard.data->worktrees.ok());
  ASSERT_EQ(worktrees().size(), 2u);
  EXPECT_TRUE(worktrees()[0].worktree.bare);
  // A bare entry has no working tree and so no status to ask for; it is listed but left unread.
  EXPECT_EQ(worktrees()[0].state, (WorktreeState{WorktreeNotRead{}}));
  EXPECT_EQ(worktrees()[1].state, (WorktreeState{WorktreeCurrent{}}));
  // The path is taken from the record, so the checks below use the entry's own spelling and cannot
  // fail merely for want of a match.
  const stdfs::path bare_path = worktrees()[0].worktree.path;
  EXPECT_FALSE(enabled::worktree_known(app_, key_command(CommandKind::RemoveWorktree, bare_path)));
  EXPECT_FALSE(
      enabled::worktree_known(app_, key_command(CommandKind::WorktreeTerminal, bare_path)));
}

TEST_F(GitDashboardTest, APausedRepositoryStartsNoLoadAndNoRemoval) {
  const stdfs::path linked = add_worktree("linked");
  open_page();
  ASSERT_TRUE(app_.git_dashboard.data);
  drain(app_, update(app_, msg::RunCommand{key_command(CommandKind::RemoveWorktree, linked)}));
  ASSERT_TRUE(app_.remove_worktree_dialog);

  // The repository's config changes while the dialog is open.
  git(repo_, {"config", "core.pager", "touch pager-marker"});
  drain(app_, update(app_, msg::RunCommand{Command(CommandKind::GitRefresh)}));
  ASSERT_TRUE(std::holds_alternative<GitPaused>(*app_.git.snapshot));
  // Even a forced request starts nothing while the repository is paused.
  EXPECT_EQ(jobs_in(refresh_git_dashboard(app_, app_, true)), 0u);
  EXPECT_FALSE(app_.git_dashboard.busy);
  // The task is kept instead of drained so that its jobs can be counted. The dialog was opened
  // while removal was allowed, so the confirmation has to check the state again.
  Task removal = update(app_, msg::RemoveWorktreeConfirm{});
  EXPECT_EQ(jobs_in(removal), 0u);
  EXPECT_TRUE(stdfs::exists(linked));
  EXPECT_FALSE(enabled::worktree_known(app_, key_command(CommandKind::RemoveWorktree, linked)));

  // Trust lifts the pause of the repository shown; the linked worktree,
  // which shares its config, waits for a trust of its own.
  drain(app_, update(app_, msg::RunCommand{Command(CommandKind::GitTrustRepository)}));
  ASSERT_NE(ready_snapshot(app_.git), nullptr);
  drain(app_, update(app_, msg::RunCommand{Command(CommandKind::GitRefresh)}));
  ASSERT_NE(entry(linked), nullptr);
  // Trust is kept per folder: the shared config is accepted for the main worktree, yet the linked
  // one still waits.
  EXPECT_EQ(entry(linked)->state, (WorktreeState{WorktreeNeedsTrust{}}));
  EXPECT_FALSE(enabled::worktree_known(app_, key_command(CommandKind::RemoveWorktree, linked)));
  EXPECT_FALSE(stdfs::exists(repo_ / "pager-marker"));
}

// The starter's rules, with a hand-made ready snapshot: nothing runs git.
class DashboardRefreshTest : public ::testing::Test {
 protected:
  // These are the conditions for a load: a ready snapshot and an open page. Tests change one of
  // them at a time.
  void SetUp() override {
    app_.start_folder = "/r";
    app_.git.shown_folder = "/r";
    app_.git.snapshot = GitReady{"/r", {}};
    app_.screen.page = Page::ControlCenter;
  }
  // A loaded record of `root`, `age` old, read at the current status.
  void loaded(std::chrono::seconds age, std::string root = "/r") {
    // Needs a ready snapshot, since its status is copied into the record. That copy makes the
    // record count as read at the current status until a test alters the snapshot. A negative age
    // puts loaded_at in the future.
    DashboardData data;
    data.root = std::move(root);
    data.loaded_at = std::chrono::steady_clock::now() - age;
    app_.git_dashboard.data = std::move(data);
    app_.git_dashboard.status = ready_snapshot(app_.git)->status;
  }
  App app_;
};

TEST_F(DashboardRefreshTest, AYoungRecordOfTheSameStatusStands) {
  // The age limit lies between 4 and 12 seconds. Force, a changed status or another root each
  // override a young record; a trailing slash does not make another root, and a load time ahead of
  // the clock counts as young.
  const struct {
    const char* name;
    std::chrono::seconds age;
    const char* root;
    bool status_changed;
    bool force;
    bool starts;
  } cases[] = {
      {"4 s old", std::chrono::seconds(4), "/r", false, false, false},
      {"12 s old", std::chrono::seconds(12), "/r", false, false, true},
      {"forced", std::chrono::seconds(4), "/r", false, true, true},
      {"status changed", std::chrono::seconds(4), "/r", true, false, true},
      {"other root", std::chrono::seconds(4), "/other", false, false, true},
      {"same root spelled differently", std::chrono::seconds(4), "/r/", false, false, false},
      {"clock ahead", std::chrono::seconds(-30), "/r", false, false, false},
  };
  for (const auto& c : cases) {
    // Restores the snapshot that the status_changed case altered. It leaves `busy` and the record
    // alone, so the next two lines set those.
    SetUp();
    app_.git_dashboard.busy = false;
    loaded(c.age, c.root);
    // Has to follow loaded(), which copies the status; changed earlier, both sides would be equal
    // again.
    if (c.status_changed) std::get<GitReady>(*app_.git.snapshot).status.branch.ahead = 1;
    EXPECT_EQ(jobs_in(refresh_git_dashboard(app_, app_, c.force)), c.starts ? 1u : 0u) << c.name;
    EXPECT_EQ(app_.git_dashboard.busy, c.starts) << c.name;
  }
}

TEST_F(DashboardRefreshTest, ForcedRequestsWhileBusyRunOnceAfterTheResult) {
  ASSERT_EQ(jobs_in(refresh_git_dashboard(app_, app_, true)), 1u);
  // An unforced request during a load is dropped and leaves nothing pending.
  EXPECT_EQ(jobs_in(refresh_git_dashboard(app_, app_, false)), 0u);
  EXPECT_FALSE(app_.git_dashboard.refresh_pending);
  EXPECT_EQ(jobs_in(refresh_git_dashboard(app_, app_, true)), 0u);
  // The second forced request joins the first: the pending flag holds one further load, not a
  // count.
  EXPECT_EQ(jobs_in(refresh_git_dashboard(app_, app_, true)), 0u);
  EXPECT_TRUE(app_.git_dashboard.refresh_pending);

  // The result is stored without a key check and starts the one pending load.
  msg::GitDashboardLoaded first;
  first.dashboard.root = "/elsewhere";
  // One result ends the running load and starts the pending one, so `busy` stays true while
  // refresh_pending is cleared.
  EXPECT_EQ(jobs_in(update(app_, std::move(first))), 1u);
  EXPECT_FALSE(app_.git_dashboard.refresh_pending);
  EXPECT_TRUE(app_.git_dashboard.busy);
  EXPECT_EQ(app_.git_dashboard.data->root, "/elsewhere");
  EXPECT_EQ(shown_dashboard(app_), nullptr);  // another repository's record
  msg::GitDashboardLoaded second;
  second.dashboard.root = "/r";
  // Nothing was pending this time, so the chain ends here instead of loading on and on.
  EXPECT_EQ(jobs_in(update(app_, std::move(second))), 0u);
  EXPECT_FALSE(app_.git_dashboard.busy);
  EXPECT_NE(shown_dashboard(app_), nullptr);

  // A failed load frees the page for the next request.
  ASSERT_EQ(jobs_in(refresh_git_dashboard(app_, app_, true)), 1u);
  // If the failure left `busy` set, later requests would wait for a result that does not come.
  update(app_, msg::TaskFailed{kGitDashboardJob});
  EXPECT_FALSE(app_.git_dashboard.busy);
  EXPECT_EQ(jobs_in(refresh_git_dashboard(app_, app_, true)), 1u);
}

TEST_F(DashboardRefreshTest, NothingStartsWhileClosedOrNotReady) {
  app_.screen.close(Page::ControlCenter);
  EXPECT_EQ(jobs_in(refresh_git_dashboard(app_, app_, true)), 0u);
  app_.screen.page = Page::ControlCenter;
  // The page is open again and the request forced, so the snapshot alone is what holds the load
  // back.
  const GitSnapshot others[] = {GitNotRepository{}, GitPaused{"/r", {"hook pre-commit"}},
                                GitFailed{"boom"}};
  for (const auto& s : others) {
    app_.git.snapshot = s;
    EXPECT_EQ(jobs_in(refresh_git_dashboard(app_, app_, true)), 0u) << s.index();
    EXPECT_FALSE(app_.git_dashboard.busy);
  }
}

}  // namespace
}  // namespace brisklane::app
