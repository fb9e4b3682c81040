/*
 * Covers the life of linked worktrees: reading git's list, choosing a folder for a branch, adding
 * and deleting. Parsing and folder naming are pure and run on fixed text, while the rest works on
 * a repository with its worktrees placed beside it in the temporary folder. Adding checks its
 * input first, so a refusal must leave neither a branch nor a folder behind. Deleting leaves the
 * decision to git and keeps the branch.
 */
#include "git/worktrees.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git/head.hpp"
#include "git_fixture.hpp"

namespace brisklane::git {
namespace {

using namespace std::string_literals;
using test::RepoTest;
namespace stdfs = std::filesystem;

TEST(ParseWorktrees, RecordsKeysAndTheLastUnclosedRecord) {
  // An empty item, seen as two NULs in a row, closes a record. The last record lacks it and must
  // still be returned, and its unknown key is skipped.
  const std::string out =
      "worktree /src/app\0HEAD abc\0branch refs/heads/main\0\0"s
      "worktree /src/app-worktrees/x\0HEAD def\0branch refs/heads/x\0locked\0\0"s
      "worktree /bare.git\0bare\0\0"s
      "worktree /det\0HEAD 123\0detached\0prunable gitdir file points to non-existent location\0\0"s
      "worktree /other\0branch refs/remotes/o/x\0locked moved away\0unknown key\0"s;
  // A key ahead of the first "worktree" item belongs to no record and is dropped.
  const auto w = parse_worktrees("HEAD ignored\0"s + out);
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[0], (Worktree{"/src/app", "abc", "main", false, false, {}, {}}));
  // An empty text for locked means locked without a reason, while an absent one means not locked.
  // Branches lose their refs/heads/ prefix; a ref from elsewhere, as in the last record, keeps its
  // full name.
  EXPECT_EQ(w[1], (Worktree{"/src/app-worktrees/x", "def", "x", false, false, "", {}}));
  EXPECT_EQ(w[2], (Worktree{"/bare.git", {}, {}, false, true, {}, {}}));
  EXPECT_EQ(
      w[3],
      (Worktree{
          "/det", "123", {}, true, false, {}, "gitdir file points to non-existent location"}));
  EXPECT_EQ(w[4], (Worktree{"/other", {}, "refs/remotes/o/x", false, false, "moved away", {}}));
}

TEST(WorktreeFolderFor, SiblingFolderNamedAfterTheRepository) {
  struct Case {
    std::string root, branch;
    std::optional<std::string> want;
  };
  // Slashes become dashes so that a branch gives one folder and not a nested path. In "  ..fix:
  // a|b..  " the outer blanks and dots go and ':' and '|' turn into dashes, leaving "fix- a-b".
  // The bytes C2 85 form one control character and so give one dash. That literal is written in
  // pieces because a hex escape would swallow a following c or d. No folder results when the
  // branch leaves no usable name or the root has none.
  const Case cases[] = {
      {"/src/app", "agent/claude-1", "/src/app-worktrees/agent-claude-1"},
      {"/src/app/", "x", "/src/app-worktrees/x"},
      {"/src/app", "  ..fix: a|b..  ", "/src/app-worktrees/fix- a-b"},
      {"/src/app",
       "a\tb\x7f"
       "c\xc2\x85"
       "d",
       "/src/app-worktrees/a-b-c-d"},
      {"/src/app", "ünï cødé", "/src/app-worktrees/ünï cødé"},
      {"/src/app", "///", std::nullopt},
      {"/src/app", "   ", std::nullopt},
      {"/", "x", std::nullopt},
      {"/top", "x", "/top-worktrees/x"},
  };
  for (const auto& c : cases) {
    const auto got = worktree_folder_for(c.root, c.branch);
    EXPECT_EQ(got ? std::optional<std::string>(got->native()) : std::nullopt, c.want)
        << c.root << " " << c.branch;
  }
}

TEST_F(RepoTest, WorktreesOfARealRepository) {
  write("a", "1");
  commit_all("first");
  const auto locked = dir_ / "locked";
  const auto gone = dir_ / "gone";
  const auto detached = dir_ / "detached";
  // The blanks around the name are trimmed, as the branch read back at the end shows.
  ASSERT_TRUE(add_worktree(repo_, locked, " lock-branch ").ok());
  git({"worktree", "lock", locked.string()});
  ASSERT_TRUE(add_worktree(repo_, gone, "gone-branch").ok());
  // Removing the folder behind git's back leaves its record in the repository, which is what makes
  // the entry prunable.
  stdfs::remove_all(gone);
  git({"worktree", "add", "-q", "--detach", detached.string()});

  const auto list = list_worktrees(repo_);
  ASSERT_TRUE(list.ok()) << list.error();
  // This is a reference into the result, so list has to stay alive as long as w is used.
  const auto& w = list.value();
  ASSERT_EQ(w.size(), 4u);
  // The main worktree comes first, ahead of the linked ones.
  EXPECT_EQ(w[0].path, repo_.native());
  EXPECT_EQ(w[0].branch, "main");
  EXPECT_EQ(w[1].path, detached.native());  // git lists linked worktrees by name
  EXPECT_TRUE(w[1].detached);
  EXPECT_FALSE(w[1].branch);
  EXPECT_EQ(w[2].path, gone.native());
  EXPECT_TRUE(w[2].prunable);
  EXPECT_EQ(w[3].path, locked.native());
  EXPECT_EQ(w[3].locked, "");
  EXPECT_EQ(w[3].branch, "lock-branch");

  // A linked worktree knows it is one, also from a subfolder.
  stdfs::create_directories(locked / "sub");
  EXPECT_EQ(current_branch(locked / "sub"), (HeadInfo{"lock-branch", false, true}));
}

TEST_F(RepoTest, AddWorktreeRefusesBadInputBeforeRunningGit) {
  write("a", "1");
  commit_all("first");
  // Git itself would accept an existing empty folder, so this refusal has to come from
  // add_worktree.
  stdfs::create_directories(dir_ / "exists");
  // To git a leading dash would look like an option, so it gets a message of its own.
  EXPECT_EQ(add_worktree(repo_, dir_ / "new", "-x").error(), "a branch name cannot start with '-'");
  EXPECT_EQ(add_worktree(repo_, dir_ / "new", " ").error(), "the branch name is empty");
  EXPECT_EQ(add_worktree(repo_, dir_ / "new", "a..b").error(), "'a..b' is not a valid branch name");
  EXPECT_EQ(add_worktree(repo_, "relative/folder", "b1").error(),
            "the worktree folder must be an absolute path");
  EXPECT_EQ(add_worktree(repo_, dir_ / "exists", "b2").error(),
            (dir_ / "exists").string() + " already exists");
  EXPECT_EQ(git({"branch", "--list"}), "* main\n");  // no branch was made
  EXPECT_EQ(list_worktrees(repo_).value().size(), 1u);
}

TEST_F(RepoTest, DeleteWorktreeNeverForces) {
  write("a", "1");
  commit_all("first");
  const auto wt = dir_ / "-wt";  // a folder name that looks like an option
  ASSERT_TRUE(add_worktree(repo_, wt, "side").ok());
  // An untracked file is enough for git to refuse the removal unless forced. The same call
  // succeeds once the file is gone, so nothing else stood in its way.
  write("dirty", "x", wt);
  const auto refused = delete_worktree(repo_, wt);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("contains modified or untracked files"), std::string::npos)
      << refused.error();
  EXPECT_TRUE(stdfs::exists(wt / "dirty"));
  stdfs::remove(wt / "dirty");
  ASSERT_TRUE(delete_worktree(repo_, wt).ok());
  EXPECT_FALSE(stdfs::exists(wt));
  EXPECT_EQ(git({"branch", "--list", "side"}), "  side\n");  // the branch stays
}

}  // namespace
}  // namespace brisklane::git
