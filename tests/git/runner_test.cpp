/*
 * Exercises the layer that starts git as a child process. The pure helpers for error text,
 * environment and leading arguments are checked against fixed lists, and then run_git starts real
 * processes inside the fixture's repository. Its result has two levels: an error when git could
 * not be started or ran out of time, and otherwise an output holding bytes and exit code, even
 * when git itself failed. The timeout test also searches /proc for survivors, which ties it to
 * Linux.
 */
#include "git/runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "git_fixture.hpp"

namespace brisklane::git {
namespace {

using namespace std::chrono_literals;
using test::RepoTest;

TEST(GitErrorText, JoinsTrimmedLinesOrNamesTheExit) {
  struct Case {
    std::string err;
    std::optional<int> code;
    std::string want;
  };
  // Text on stderr wins over the exit code: in the first case the outer blanks and the empty
  // "\r\n" line go, and the two trimmed lines are joined by one newline. Stderr made of blanks
  // counts as empty, so the code is named instead, and an absent code reads as an interruption.
  const Case cases[] = {
      {"\n  fatal: first  \n\r\nsecond line\r\n", 1, "fatal: first\nsecond line"},
      {"", 128, "git failed (exit code 128)"},
      {" \n\t\n", 1, "git failed (exit code 1)"},
      {"", -3, "git failed (exit code -3)"},
      {"", std::nullopt, "git was interrupted"},
  };
  for (const auto& c : cases) {
    GitOutput out;
    out.stderr = c.err;
    out.code = c.code;
    EXPECT_EQ(git_error_text(out), c.want) << c.err;
  }
}

TEST(HasNoCommits, IsACaseSensitiveSubstringTest) {
  EXPECT_TRUE(has_no_commits("fatal: your current branch 'main' does not have any commits yet"));
  EXPECT_TRUE(has_no_commits("does not have any commits"));
  EXPECT_FALSE(has_no_commits("Does Not Have Any Commits"));
  EXPECT_FALSE(has_no_commits(""));
}

TEST(GitEnvironment, KeepsIdentityAndConfigFilesDropsOtherGitVariables) {
  const std::vector<std::string> inherited = {
      "PATH=/usr/bin",        "HOME=/home/u",          "GIT_DIR=/elsewhere/.git",
      "GIT_WORK_TREE=/w",     "GIT_INDEX_FILE=/i",     "GIT_GLOB_PATHSPECS=1",
      "GIT_EXTERNAL_DIFF=/x", "GIT_AUTHOR_NAME=A",     "GIT_COMMITTER_EMAIL=c@d",
      "GIT_CONFIG_GLOBAL=/g", "GIT_CONFIG_NOSYSTEM=1", "LANGUAGE=de",
      "LC_ALL=de_DE.UTF-8",   "LANG=de_DE.UTF-8",      "GIT_TERMINAL_PROMPT=1",
      "GIT_OPTIONAL_LOCKS=1", "GIT_SSH_COMMAND=evil",  "GIT_CONFIG_PARAMETERS='x.y'=z"};
  // LC_ALL outranks LANG, so the inherited LANG=de_DE.UTF-8 may stay while git's messages come
  // untranslated. Code that matches English wording, as has_no_commits does, depends on that.
  const auto env = git_environment(inherited);
  const auto has = [&env](const std::string& e) {
    return std::find(env.begin(), env.end(), e) != env.end();
  };
  for (const char* kept :
       {"PATH=/usr/bin", "HOME=/home/u", "GIT_AUTHOR_NAME=A", "GIT_COMMITTER_EMAIL=c@d",
        "GIT_CONFIG_GLOBAL=/g", "GIT_CONFIG_NOSYSTEM=1", "LANG=de_DE.UTF-8", "LC_ALL=C.UTF-8",
        "GIT_TERMINAL_PROMPT=0", "GIT_OPTIONAL_LOCKS=0"})
    EXPECT_TRUE(has(kept)) << kept;
  // Entries are compared as whole NAME=value strings. A replaced variable therefore needs both
  // checks: GIT_TERMINAL_PROMPT=0 must be there and the inherited GIT_TERMINAL_PROMPT=1 must be
  // gone.
  for (const char* dropped :
       {"GIT_DIR=/elsewhere/.git", "GIT_WORK_TREE=/w", "GIT_INDEX_FILE=/i", "GIT_GLOB_PATHSPECS=1",
        "GIT_EXTERNAL_DIFF=/x", "LANGUAGE=de", "LC_ALL=de_DE.UTF-8", "GIT_TERMINAL_PROMPT=1",
        "GIT_SSH_COMMAND=evil", "GIT_CONFIG_PARAMETERS='x.y'=z"})
    EXPECT_FALSE(has(dropped)) << dropped;
}

TEST(GitLeadingArgs, PathsAreLiteralAndNothingRunsAPagerOrSubmodules) {
  // The order is part of the contract, since git takes the argument right after "-c" as its
  // setting.
  const auto& a = git_leading_args();
  const std::vector<std::string> want = {"--no-pager",
                                         "--literal-pathspecs",
                                         "--no-optional-locks",
                                         "-c",
                                         "core.fsmonitor=false",
                                         "-c",
                                         "color.ui=false",
                                         "-c",
                                         "core.pager=cat",
                                         "-c",
                                         "submodule.recurse=false",
                                         "-c",
                                         "log.showSignature=false"};
  EXPECT_EQ(a, want);
}

TEST_F(RepoTest, RunGitKeepsStdoutBytesAndDecodesStderr) {
  // The byte 0xFF cannot occur in UTF-8, and with -z git prints the raw name followed by a NUL, so
  // any decoding of stdout would alter the expected string.
  write("bad\xff.txt", "x");
  auto r = run_git(repo_, {"ls-files", "--others", "-z"}, kGitLimit);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().stdout, std::string("bad\xff.txt") + '\0');
  // Git repeats the unknown revision in its complaint, which puts the bad byte on stderr. That
  // stream is meant for display, so the byte arrives as a replacement character.
  auto err = run_git(repo_, {"rev-parse", "nope\xff"}, kGitLimit);
  ASSERT_TRUE(err.ok());
  EXPECT_NE(err.value().code, 0);
  EXPECT_NE(err.value().stderr.find("\xEF\xBF\xBD"), std::string::npos);  // U+FFFD
}

TEST_F(RepoTest, RunGitInAMissingFolderIsNotAMissingGit) {
  // The call yields an error rather than an exit code because git did not get to run in that
  // folder.
  auto r = run_git(dir_ / "missing", {"status"}, kGitLimit);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "could not run git: No such file or directory (os error 2)");
}

// The process name in /proc/<pid>/stat stands in parentheses and may itself hold blanks or
// parentheses, so the search starts from the last ')'. In "42 (sh) Z 1" that is index 6, and the
// state letter follows at 8. A zombie has already ended and merely waits to be reaped, so it
// counts as gone.
bool gone_or_zombie(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto close = line.rfind(')');
  return close != std::string::npos && line.substr(close + 2, 1) == "Z";
}

// Arguments in cmdline are separated by NULs; turning them into blanks lets "sleep 4243" match
// both the sleep process and a shell given the whole command. Entries of /proc that are not
// processes have no such file and read as an empty string.
std::vector<std::string> processes_with(const std::string& needle) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "cmdline");
    std::string cmd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(cmd.begin(), cmd.end(), '\0', ' ');
    if (cmd.find(needle) != std::string::npos && !gone_or_zombie(e.path().filename()))
      found.push_back(cmd);
  }
  return found;
}

TEST_F(RepoTest, ASilentFilterTimesOutWithTheCommandNameAndLeavesNothingRunning) {
  // Git runs the clean filter while adding the file, so the sleep holds up "git add" well past the
  // limit of 1 s. The odd duration doubles as the search text for leftover processes.
  git({"config", "filter.slow.clean", "sleep 4243; cat"});
  write(".gitattributes", "*.txt filter=slow\n");
  write("a.txt", "a\n");
  auto r = run_git(repo_, {"add", "--", "a.txt"}, 1s);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "git add gave no answer within 1 s");
  bool clean = false;
  // Killed processes may take a moment to vanish, so this polls up to 100 times, 20 ms apart,
  // about 2 s in all.
  for (int i = 0; i < 100 && !(clean = processes_with("sleep 4243").empty()); ++i)
    std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(clean);
  // The message names the first argument and whole seconds: without arguments two blanks meet
  // after "git", and 1 ns is shown as 0 s.
  auto empty = run_git(repo_, {}, std::chrono::nanoseconds(1));
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "git  gave no answer within 0 s");
}

}  // namespace
}  // namespace brisklane::git
