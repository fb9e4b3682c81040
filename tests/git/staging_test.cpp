/*
 * Stages, unstages and commits in a real repository and reads the index back through read_status,
 * so that a call which reports success without doing its work still fails the test. The flag given
 * to unstage_paths says whether the branch has a commit; the tests pass it by hand, and it has to
 * match the repository's state. Failures come back as one text, either the function's own refusal
 * or what git or a hook wrote.
 */
#include "git/staging.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "git/status.hpp"
#include "git_fixture.hpp"

namespace brisklane::git {
namespace {

using test::RepoTest;

// A status that cannot be read is recorded as a test failure before the empty set is returned, so
// a later emptiness check cannot hide it. The set makes comparisons independent of the order of
// entries.
std::set<std::string> staged(const std::filesystem::path& root) {
  auto s = read_status(root);
  EXPECT_TRUE(s.ok()) << s.error();
  std::set<std::string> out;
  if (!s.ok()) return out;
  for (const auto* e : staged_entries(s.value().entries)) out.insert(e->path);
  return out;
}

TEST_F(RepoTest, EveryNameStagesItselfAlone) {
  // As patterns, "*" would take in all the files, "[ab].txt" would match a.txt and b.txt, and
  // ":memo.txt" would mean memo.txt; "-n" would be an option. All the files exist at once, so any
  // such reading would stage a neighbour too.
  const std::vector<std::string> names = {":memo.txt", "memo.txt", "*",          "[ab].txt",
                                          "a.txt",     "b.txt",    ":(glob)x",   ":!a.txt",
                                          "-n",        "a b",      "line\nfeed", "\xff"};
  for (const auto& n : names) write(n, "x\n");
  // Each round leaves the index empty again, which lets the next one expect exactly one name.
  for (const auto& n : names) {
    ASSERT_TRUE(stage_paths(repo_, {n}).ok()) << n;
    EXPECT_EQ(staged(repo_), std::set<std::string>{n}) << n;
    // Unborn: the reset form takes it out again.
    ASSERT_TRUE(unstage_paths(repo_, {n}, false).ok()) << n;
    EXPECT_TRUE(staged(repo_).empty()) << n;
  }
}

TEST_F(RepoTest, EmptyListsAreRefusedWithoutRunningGit) {
  write("a", "x");
  // To git, a reset without paths means the whole index, so an empty list has to be stopped before
  // a command is built.
  EXPECT_EQ(stage_paths(repo_, {}).error(), "nothing to stage");
  EXPECT_EQ(unstage_paths(repo_, {}, true).error(), "nothing to unstage");
  EXPECT_EQ(unstage_paths(repo_, {}, false).error(), "nothing to unstage");
  EXPECT_TRUE(staged(repo_).empty());
}

TEST_F(RepoTest, UnstageWithoutCommitsKeepsTheEditedFile) {
  write("f.txt", "one\n");
  ASSERT_TRUE(stage_paths(repo_, {"f.txt"}).ok());
  // The index now holds "one" and the file "two". Unstaging has to drop the index entry without
  // writing the older text back to the file.
  write("f.txt", "two\n");
  ASSERT_TRUE(unstage_paths(repo_, {"f.txt"}, false).ok());
  EXPECT_TRUE(staged(repo_).empty());
  EXPECT_EQ(fs::test::slurp(repo_ / "f.txt"), "two\n");
}

TEST_F(RepoTest, UnstageWithCommitsRestoresTheIndexOnly) {
  write("f.txt", "one\n");
  commit_all("one");
  write("f.txt", "two\n");
  write("new.txt", "n\n");
  // One path is known to HEAD and the other is not: f.txt goes back to its committed version in
  // the index while new.txt leaves it, both within one call.
  ASSERT_TRUE(stage_paths(repo_, {"f.txt", "new.txt"}).ok());
  ASSERT_TRUE(unstage_paths(repo_, {"f.txt", "new.txt"}, true).ok());
  EXPECT_TRUE(staged(repo_).empty());
  EXPECT_EQ(fs::test::slurp(repo_ / "f.txt"), "two\n");
}

TEST_F(RepoTest, LongPathListsGoThroughStandardInput) {
  std::vector<std::string> paths;
  // With its separator a path takes at least 64 bytes (2 + 60 + 1 + 1), and the whole list comes
  // to 99393. Path 7 contains a newline, so a list separated by newlines would break it in two.
  const std::string pad(60, 'p');
  for (int i = 0; i < 1500; ++i) {
    paths.push_back("d/" + pad + std::to_string(i) + (i == 7 ? "\nlf" : ""));
    write(paths.back(), "x");
  }
  std::size_t bytes = 0;
  for (const auto& p : paths) bytes += p.size() + 1;
  // Without this guard a raised limit would quietly turn the test into one of ordinary arguments.
  ASSERT_GT(bytes, kPathArgsLimit);
  ASSERT_TRUE(stage_paths(repo_, paths).ok());
  EXPECT_EQ(staged(repo_).size(), paths.size());
  ASSERT_TRUE(unstage_paths(repo_, paths, false).ok());
  EXPECT_TRUE(staged(repo_).empty());
}

TEST_F(RepoTest, StagingAMissingPathGivesGitsComplaint) {
  const auto r = stage_paths(repo_, {"missing"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "fatal: pathspec 'missing' did not match any files");
}

TEST_F(RepoTest, CommitTakesTheMessageAsTypedAndAnswersOneLine) {
  EXPECT_EQ(commit_staged(repo_, " \n\t \n").error(), "the commit message is empty");
  // No revision listed means that the refused message left no commit behind.
  EXPECT_TRUE(test::git_ok(repo_, {"rev-list", "--all"}).empty());

  write("f", "x");
  ASSERT_TRUE(stage_paths(repo_, {"f"}).ok());
  const auto r = commit_staged(repo_, "\n\nSubject line\n\nBody text\n\n");
  ASSERT_TRUE(r.ok()) << r.error();
  const std::string id = test::git_ok(repo_, {"log", "-1", "--format=%h"});
  // The log output ends in a newline, which is cut off before the subject is appended. Blank lines
  // ahead of the subject are gone from the commit, while the body is kept.
  EXPECT_EQ(r.value(), id.substr(0, id.size() - 1) + " Subject line");
  EXPECT_EQ(test::git_ok(repo_, {"log", "-1", "--format=%B"}), "Subject line\n\nBody text\n\n");
}

TEST_F(RepoTest, CommitWithNothingStagedOrARefusingHookFails) {
  write("f", "x");
  commit_all("one");
  // Stderr is empty here, so the error falls back to the exit code.
  const auto nothing = commit_staged(repo_, "again");
  ASSERT_FALSE(nothing.ok());
  EXPECT_EQ(nothing.error(), "git failed (exit code 1)");  // git says it on standard output

  write_script(repo_ / ".git" / "hooks" / "pre-commit", "echo 'hook says no' >&2; exit 1");
  write("f", "y");
  ASSERT_TRUE(stage_paths(repo_, {"f"}).ok());
  EXPECT_EQ(commit_staged(repo_, "blocked").error(), "hook says no");
}

}  // namespace
}  // namespace brisklane::git
