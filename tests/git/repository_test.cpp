/*
 * Checks how a repository is found and which of its settings can make git run a program. The root
 * tests separate three outcomes: a root, no repository, and an error. next_config_line is tested
 * on made-up config output, and git_config_risk_probe on real repositories, where config lines and
 * hook names end up in one list. The helpers root_of and probe report an error as a test failure,
 * so an empty result in a passing test means that nothing was found.
 */
#include "git/repository.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fs/path_equal.hpp"
#include "git_fixture.hpp"

namespace brisklane::git {
namespace {

using test::RepoTest;
namespace stdfs = std::filesystem;

// "Not a repository" is a successful result without a value, so a caller that expects no root also
// checks that the call itself did not fail.
std::optional<stdfs::path> root_of(const stdfs::path& folder) {
  auto r = repository_root(folder);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? r.value() : std::nullopt;
}

TEST_F(RepoTest, RootFromASubfolderAndNotARepositoryOutside) {
  stdfs::create_directories(repo_ / "a" / "b");
  const auto root = root_of(repo_ / "a" / "b");
  ASSERT_TRUE(root);
  EXPECT_TRUE(fs::paths_equal(*root, repo_));
  stdfs::create_directories(dir_ / "plain");
  EXPECT_FALSE(root_of(dir_ / "plain"));  // dir_ lies outside every repository
}

TEST_F(RepoTest, RootKeepsBlanksAndLineFeedsOfTheFolderName) {
  // Git ends the path with a line feed of its own. Only that one may be removed; trimming blanks
  // would turn "work " into another folder.
  for (const std::string name : {"work ", "line\nfeed", " lead"}) {
    const auto folder = dir_ / name;
    stdfs::create_directories(folder);
    git_in(folder, {"init", "-q"});
    const auto root = root_of(folder);
    ASSERT_TRUE(root) << name;
    // Compares the exact bytes, so a changed blank or line feed cannot slip through.
    EXPECT_EQ(root->native(), folder.native());
  }
}

TEST_F(RepoTest, BareAndForeignRepositoriesAreNotRepositories) {
  const auto bare = dir_ / "bare.git";
  stdfs::create_directories(bare);
  git_in(bare, {"init", "-q", "--bare"});
  EXPECT_FALSE(root_of(bare));

  // Comes after the bare repository check, so that part also runs for ordinary users.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a repository to another user";
  // A repository owned by someone else: git refuses it, and nothing of its
  // configuration runs.
  const auto marker = dir_ / "marker";
  // The config and the hook are written while the repository still belongs to the current user,
  // because git would refuse to work in it later. Either one would create the marker file if it
  // ran.
  git({"config", "core.fsmonitor", "touch '" + marker.string() + "'"});
  write_script(repo_ / ".git" / "hooks" / "post-checkout", "touch '" + marker.string() + "'");
  // The iterator does not return the starting folder itself, hence the separate call for repo_.
  // lchown changes a link and not its target.
  for (const auto& e : stdfs::recursive_directory_iterator(repo_))
    (void)::lchown(e.path().c_str(), 65534, 65534);
  (void)::lchown(repo_.c_str(), 65534, 65534);
  EXPECT_FALSE(root_of(repo_));
  EXPECT_FALSE(stdfs::exists(marker));
}

TEST(NextConfigLine, KeepsLocalAndWorktreeScopesAndShowsValuesOnOneLine) {
  using namespace std::string_literals;
  // Each entry is a scope, a NUL, the key, a line feed, the value and a NUL. The s suffix keeps
  // the embedded NULs, which would otherwise end the string. A key without a line feed has no
  // value and is listed alone, and the last entry is read although its end is cut off. Line feeds
  // and tabs in values become visible escapes, and trailing blanks go.
  const std::string out =
      "command\0core.pager\ncat\0"s
      "global\0core.editor\nvim\0"s
      "local\0core.pager\nless  \0"s
      "worktree\0filter.a.clean\nx\0"s
      "local\0credential.https://h.helper\nline1\nline2\tx\0"s
      "local\0commit.gpgsign\0"s
      "system\0include.path\n/etc/x\0"s
      "local\0truncated"s;
  // Each call moves this view past the entries it has used, including those of skipped scopes,
  // until nothing is left. It points into out, which must outlive it.
  std::string_view rest = out;
  std::vector<std::string> lines;
  while (auto l = next_config_line(rest)) lines.push_back(*l);
  const std::vector<std::string> want = {"core.pager less", "filter.a.clean x",
                                         "credential.https://h.helper line1\\nline2\\tx",
                                         "commit.gpgsign", "truncated"};
  EXPECT_EQ(lines, want);
}

std::vector<std::string> probe(const stdfs::path& root) {
  auto r = git_config_risk_probe(root);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? r.value() : std::vector<std::string>{};
}

TEST_F(RepoTest, ProbeOfAPlainRepositoryIsEmptyAndIgnoresGlobalSettings) {
  EXPECT_TRUE(probe(repo_).empty());
  // The user's own configuration is theirs to trust.
  git({"config", "--global", "core.pager", "less"});
  EXPECT_TRUE(probe(repo_).empty());
  git({"config", "--global", "--unset", "core.pager"});
}

TEST_F(RepoTest, ProbeListsEveryProgramNamingKeyOfTheRepositoryAndItsHooks) {
  // The keys are in lower case because git lists section and variable names that way. The
  // condition of the includeif entry does not match this repository, so the entry is reported for
  // its presence alone.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"filter.lfs.clean", "a"},
      {"filter.lfs.smudge", "b"},
      {"filter.lfs.process", "c"},
      {"diff.tool.command", "d"},
      {"diff.bin.textconv", "e"},
      {"diff.external", "f"},
      {"merge.ours.driver", "g"},
      {"core.fsmonitor", "h"},
      {"core.hookspath", "i"},
      {"core.sshcommand", "j"},
      {"core.pager", "k"},
      {"core.editor", "l"},
      {"core.askpass", "m"},
      {"core.gitproxy", "n"},
      {"core.alternaterefscommand", "o"},
      {"credential.helper", "p"},
      {"credential.https://h.helper", "q"},
      {"gpg.program", "r"},
      {"gpg.ssh.program", "s"},
      {"gpg.ssh.defaultkeycommand", "t"},
      {"commit.gpgsign", "true"},
      {"submodule.recurse", "true"},
      {"includeif.gitdir:/x/.path", "u"},
  };
  for (const auto& [k, v] : keys) git({"config", "--add", k, v});
  write_script(repo_ / ".git" / "hooks" / "pre-commit", "exit 0");
  write_script(repo_ / ".git" / "hooks" / "post-checkout", "exit 0");
  // The next three files must not be listed: two are samples, one of them executable, and the last
  // has a hook folder place but no execute permission.
  write("pre-push.sample", "", repo_ / ".git" / "hooks");
  write_script(repo_ / ".git" / "hooks" / "update.sample", "exit 0");
  write(".git/hooks/not-executable", "");

  const auto lines = probe(repo_);
  std::vector<std::string> want;
  for (const auto& [k, v] : keys) want.push_back(k + " " + v);
  want.push_back("hook post-checkout");
  want.push_back("hook pre-commit");
  // Sorts copies of both lists, so this test does not fix the order of the lines.
  auto sorted = [](std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(lines), sorted(want));
}

TEST_F(RepoTest, ProbeReportsIncludedFilesAndWhatTheySet) {
  write("extra.cfg", "[core]\n\thooksPath = /tmp/hooks\n", dir_);
  git({"config", "include.path", (dir_ / "extra.cfg").string()});
  const auto lines = probe(repo_);
  // Here the order counts: the include comes first, then what the file sets. The included key has
  // local scope like its include, and hooksPath is reported in lower case.
  const std::vector<std::string> want = {"include.path " + (dir_ / "extra.cfg").string(),
                                         "core.hookspath /tmp/hooks"};
  EXPECT_EQ(lines, want);
}

TEST_F(RepoTest, ProbeFromALinkedWorktreeFindsTheCommonHooks) {
  // The new worktree's branch needs a commit to start from.
  commit_all("init");
  // Git also runs this hook when it adds the worktree, so it has to succeed.
  write_script(repo_ / ".git" / "hooks" / "post-checkout", "exit 0");
  git({"worktree", "add", "-q", "-b", "side", (dir_ / "side").string()});
  // In a linked worktree .git is a file, so the hooks must be looked up in the common folder of
  // the main repository.
  EXPECT_EQ(probe(dir_ / "side"), std::vector<std::string>{"hook post-checkout"});
}

}  // namespace
}  // namespace brisklane::git
