/*
 * Checks the climb from a folder to the repository root above it, on real folder trees in a
 * temporary directory. The tests lay out .git as a folder, a file or a link, call find_repo_root
 * from a place inside the tree, and look at the root and the is_repository flag that come back.
 * Roots are compared with paths_equal, so a trailing separator makes no difference.
 */
#include "fs/repo_root.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fs/path_equal.hpp"
#include "temp_dir.hpp"

namespace brisklane::fs {
namespace {

namespace stdfs = std::filesystem;

class RepoRootTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so without this check canonical
    // would throw on an empty dir_.
    if (HasFatalFailure()) return;
    root_ = stdfs::canonical(dir_);
  }
  stdfs::path root_;
};

// With no .git on the way up, the folder asked about comes back as its own root with the flag
// false, even when it does not exist.
TEST_F(RepoRootTest, FindsTheNearestFolderHoldingGit) {
  stdfs::create_directories(root_ / "repo" / ".git");
  stdfs::create_directories(root_ / "repo" / "docs" / "deep");
  stdfs::create_directories(root_ / "plain" / "sub");
  stdfs::create_directories(root_ / "repo" / "wt" / "src");
  test::spit(root_ / "repo" / "wt" / ".git", "gitdir: ../.git/worktrees/wt\n");

  struct Case {
    stdfs::path folder;
    stdfs::path root;
    bool is_repository;
  } cases[] = {
      {root_ / "repo", root_ / "repo", true},
      {root_ / "repo" / "docs" / "deep", root_ / "repo", true},
      {root_ / "repo" / "docs" / "deep" / "", root_ / "repo", true},  // trailing separator
      {root_ / "repo" / "wt" / "src", root_ / "repo" / "wt", true},   // a ".git" file counts
      {root_ / "plain" / "sub", root_ / "plain" / "sub", false},
      {root_ / "missing" / "x", root_ / "missing" / "x", false},
  };
  for (const Case& c : cases) {
    RepoRoot got = find_repo_root(c.folder);
    EXPECT_TRUE(paths_equal(got.root, c.root)) << c.folder << " gave " << got.root;
    EXPECT_EQ(got.is_repository, c.is_repository) << c.folder;
  }
}

TEST_F(RepoRootTest, GitThroughLinks) {
  stdfs::create_directories(root_ / "real-git");
  stdfs::create_directories(root_ / "linked" / "sub");
  stdfs::create_directories(root_ / "dangling" / "sub");
  ASSERT_EQ(::symlink((root_ / "real-git").c_str(), (root_ / "linked" / ".git").c_str()), 0);
  ASSERT_EQ(::symlink((root_ / "gone").c_str(), (root_ / "dangling" / ".git").c_str()), 0);

  EXPECT_TRUE(paths_equal(find_repo_root(root_ / "linked" / "sub").root, root_ / "linked"));
  // A link whose target is gone has no attributes to report.
  RepoRoot dangling = find_repo_root(root_ / "dangling" / "sub");
  // Fails only if the folder with the broken link is itself reported as a repository; a root
  // further up or a plain "no" both pass.
  EXPECT_FALSE(dangling.is_repository && paths_equal(dangling.root, root_ / "dangling"));
}

TEST_F(RepoRootTest, AGitOnARemoteFileSystemIsPassedOver) {
  stdfs::create_directories(root_ / "outer" / ".git");
  stdfs::create_directories(root_ / "outer" / "inner" / "sub");
  stdfs::create_directories(root_ / "outer" / "inner" / "remote-git");
  ASSERT_EQ(::symlink((root_ / "outer" / "inner" / "remote-git").c_str(),
                      (root_ / "outer" / "inner" / ".git").c_str()),
            0);
  // Names the link's target, not the ".git" path, so the test passes only when the check is asked
  // about the resolved path.
  RemoteCheck remote = [this](const stdfs::path& p, std::uint64_t) {
    return path_starts_with(p, root_ / "outer" / "inner" / "remote-git");
  };
  RepoRoot got = find_repo_root(root_ / "outer" / "inner" / "sub", remote);
  EXPECT_TRUE(got.is_repository);
  EXPECT_TRUE(paths_equal(got.root, root_ / "outer")) << got.root;
}

}  // namespace
}  // namespace brisklane::fs
