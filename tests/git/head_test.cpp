/*
 * Checks how the code reads branches and HEAD, both from text and from real repositories. The
 * parsing tests feed hand-built records to parse_branches, parse_tracking and parse_head_text, so
 * no git process takes part. The RepoTest cases run git on a temporary repository and compare what
 * list_branches, create_branch, switch_branch and track_remote_branch do with what git itself then
 * reports. The HeadFiles cases write .git entries by hand, because current_branch must find its
 * answer from files alone.
 */
#include "git/head.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "git_fixture.hpp"

namespace brisklane::git {
namespace {

using namespace std::string_literals;
using test::RepoTest;
namespace stdfs = std::filesystem;

// Builds one branch record as parse_branches expects it: fields separated by NUL, the record ended
// by a line feed. An empty field still gets its separator, so the positions of later fields do not
// shift.
std::string line(const std::vector<std::string>& fields) {
  std::string s;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) s.push_back('\0');
    s += fields[i];
  }
  return s + "\n";
}

TEST(ParseBranches, LocalFirstThenRemoteEachInGitsOrder) {
  // The remote branch stands first in the input but must come out last. Four records are dropped:
  // origin/HEAD, the tag, a ref outside both branch prefixes, and the one with three fields
  // instead of seven.
  const std::string out =
      line({"refs/remotes/origin/main", "origin/main", " ", "", "", "300", "remote tip"}) +
      line({"refs/heads/main", "main", "*", "origin/main", "ahead 3, behind 2", "200", "tip"}) +
      line({"refs/remotes/origin/HEAD", "origin", " ", "", "", "300", "x"}) +
      line({"refs/heads/old", "old", " ", "origin/old", "gone", "100", "old tip"}) +
      line({"refs/tags/v1", "v1", " ", "", "", "1", "tag"}) +
      line({"refs/head", "", " ", "", "", "1", "too short"}) + line({"refs/heads/few", "few", " "});
  const auto b = parse_branches(out);
  ASSERT_EQ(b.size(), 3u);
  // The three flags at the end are, in order, remote branch, checked out (the "*" field) and
  // upstream gone.
  EXPECT_EQ(b[0], (Branch{"main", "tip", "origin/main", 200, 3, 2, false, true, false}));
  EXPECT_EQ(b[1], (Branch{"old", "old tip", "origin/old", 100, 0, 0, false, false, true}));
  EXPECT_EQ(b[2], (Branch{"origin/main", "remote tip", {}, 300, 0, 0, true, false, false}));
}

TEST(ParseTracking, ReadsAheadAndBehind) {
  struct Case {
    std::string text;
    std::uint32_t ahead, behind;
    bool gone;
  };
  // A side that is not mentioned stays 0. Blanks around the text are ignored and a plus sign is
  // accepted, but a word without a number, an unknown word, or a count too big for 32 bits gives 0
  // instead of an error.
  const Case cases[] = {{"ahead 3, behind 2", 3, 2, false},
                        {"behind 5", 0, 5, false},
                        {" gone ", 0, 0, true},
                        {"", 0, 0, false},
                        {"ahead x", 0, 0, false},
                        {"ahead +7", 7, 0, false},
                        {"ahead", 0, 0, false},
                        {"sideways 3", 0, 0, false},
                        {"ahead 99999999999", 0, 0, false}};
  for (const auto& c : cases) {
    // A new Branch for each case, so counts left by the case before cannot leak into one that sets
    // nothing.
    Branch b;
    parse_tracking(c.text, b);
    EXPECT_EQ(b.ahead, c.ahead) << c.text;
    EXPECT_EQ(b.behind, c.behind) << c.text;
    EXPECT_EQ(b.upstream_gone, c.gone) << c.text;
  }
}

TEST(ParseBranches, CommitterTimes) {
  // The whole field must be a number once blanks are trimmed: "4x" gives 0, not 4. A bad time
  // costs only the time; the branch itself is still listed.
  for (const auto& [field, want] : std::vector<std::pair<std::string, std::int64_t>>{
           {"", 0}, {"-", 0}, {"-5", -5}, {" 42 ", 42}, {"4x", 0}}) {
    const auto b = parse_branches(line({"refs/heads/a", "a", " ", "", "", field, "s"}));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].committer_time, want) << field;
  }
}

TEST_F(RepoTest, BranchesOfARealRepository) {
  auto empty = list_branches(repo_);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().empty());  // no commit, no branch
  write("a", "1");
  commit_all("first");
  // Creates the branch without switching to it, so main must remain the only one marked as head.
  git({"branch", "feature/x"});
  auto list = list_branches(repo_);
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list.value().size(), 2u);
  for (const auto& b : list.value()) EXPECT_EQ(b.head, b.name == "main") << b.name;
}

TEST_F(RepoTest, BranchNameChecksAndChanges) {
  write("a", "1");
  commit_all("first");
  // Blanks are trimmed before the checks, which is why a name of blanks counts as empty and why
  // the messages below quote the trimmed name.
  EXPECT_EQ(create_branch(repo_, "  \t").error(), "the branch name is empty");
  EXPECT_EQ(create_branch(repo_, "-x").error(), "a branch name cannot start with '-'");
  EXPECT_EQ(create_branch(repo_, "a..b").error(), "'a..b' is not a valid branch name");
  // Git reads @{-1} as the previously checked out branch, so it must be refused as a name and not
  // expanded.
  EXPECT_EQ(check_branch_name(repo_, " @{-1} ").error(), "'@{-1}' is not a valid branch name");
  ASSERT_TRUE(create_branch(repo_, "  feature/x  ").ok());
  // Creating a branch also switches to it, and the blanks around the name are gone.
  EXPECT_EQ(git({"branch", "--show-current"}), "feature/x\n");

  // A leading dash would reach git as an option, so both functions turn it down with their own
  // message.
  EXPECT_EQ(switch_branch(repo_, "-f").error(), "invalid branch name");
  EXPECT_EQ(track_remote_branch(repo_, "--detach").error(), "invalid branch name");
  // Going back to main matters for the clone below: a clone checks out the branch its source is
  // on, and feature/x must exist there only as a remote branch.
  ASSERT_TRUE(switch_branch(repo_, "main").ok());
  EXPECT_EQ(git({"branch", "--show-current"}), "main\n");
  EXPECT_FALSE(switch_branch(repo_, "nope").ok());
  EXPECT_FALSE(switch_branch(repo_, "").ok());

  // A remote branch: --no-guess never creates it, --track does.
  const auto clone = dir_ / "clone";
  git_in(dir_, {"clone", "-q", repo_.string(), clone.string()});
  const auto guessed = switch_branch(clone, "feature/x");
  EXPECT_FALSE(guessed.ok());
  // Takes the name with its remote, and the new local branch drops the "origin/" part.
  ASSERT_TRUE(track_remote_branch(clone, "origin/feature/x").ok());
  EXPECT_EQ(git_in(clone, {"branch", "--show-current"}), "feature/x\n");
}

TEST(ParseHeadText, NamesAndDetachedIds) {
  struct Case {
    std::string text;
    std::optional<HeadInfo> want;
  };
  const std::string id(40, 'a');
  // Only refs/heads/ is cut off; any other ref keeps its full name. A detached id needs at least 7
  // hex digits and is shown with at most 8, so "ABCDEF1" stays whole and "abcdef" is refused.
  // Control characters, including the two-byte U+0085, make the name invalid. Those literals are
  // split because a following "b" would otherwise be read as part of the hex escape.
  const Case cases[] = {
      {"ref: refs/heads/main\r\n", HeadInfo{"main", false, false}},
      {"ref:refs/heads/feature/x", HeadInfo{"feature/x", false, false}},
      {"ref: refs/remotes/origin/x\n", HeadInfo{"refs/remotes/origin/x", false, false}},
      {"ref: refs/heads/\n", std::nullopt},
      {"ref: refs/heads/a\x7f"
       "b\n",
       std::nullopt},
      {"ref: refs/heads/a\xc2\x85"
       "b\n",
       std::nullopt},
      {id + "\n", HeadInfo{id.substr(0, 8), true, false}},
      {"ABCDEF1", HeadInfo{"ABCDEF1", true, false}},
      {"abcdef", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"not a head at all", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_head_text(c.text), c.want) << c.text;
}

// Offers a bare temporary folder in which each test lays out its own .git entries; nothing here is
// set up by git.
class HeadFiles : public fs::test::TempDirTest {
 protected:
  void put(const std::string& rel, const std::string& text) {
    stdfs::create_directories((dir_ / rel).parent_path());
    fs::test::spit(dir_ / rel, text);
  }
};

TEST_F(HeadFiles, CurrentBranchReadsHeadWithoutGit) {
  // A HEAD file is enough for current_branch; no objects, refs or config exist here.
  put("repo/.git/HEAD", "ref: refs/heads/main\n");
  stdfs::create_directories(dir_ / "repo" / "src" / "deep");
  EXPECT_EQ(current_branch(dir_ / "repo"), (HeadInfo{"main", false, false}));
  // A terminal that went into a subfolder still sees its repository.
  EXPECT_EQ(current_branch(dir_ / "repo" / "src" / "deep"), (HeadInfo{"main", false, false}));

  // The relative gitdir starts from the folder that holds the .git file, so
  // linked/../repo/.git/worktrees/x is read. Only the first line counts, without its carriage
  // return.
  put("repo/.git/worktrees/x/HEAD", std::string(40, 'b'));
  put("linked/.git", "gitdir: ../repo/.git/worktrees/x\r\nmore\n");
  EXPECT_EQ(current_branch(dir_ / "linked"), (HeadInfo{"bbbbbbbb", true, true}));
  // The last flag is true whenever .git is a file, even if it leads to the main .git folder.
  put("abs/.git", "gitdir: " + (dir_ / "repo" / ".git").string() + "\n");
  EXPECT_EQ(current_branch(dir_ / "abs"), (HeadInfo{"main", false, true}));

  // A HEAD far longer than normal still gives its first line.
  put("big/.git/HEAD", "ref: refs/heads/big\n" + std::string(10000, 'x'));
  EXPECT_EQ(current_branch(dir_ / "big"), (HeadInfo{"big", false, false}));
}

TEST_F(HeadFiles, CurrentBranchGivesNoneForAnythingOdd) {
  put("real/.git/HEAD", "ref: refs/heads/main\n");
  stdfs::create_directories(dir_ / "link");
  // The target is a valid repository, so the refusal comes from the symbolic link alone.
  stdfs::create_directory_symlink(dir_ / "real" / ".git", dir_ / "link" / ".git");
  EXPECT_FALSE(current_branch(dir_ / "link"));
  put("nogitdir/.git", "something else\n");
  EXPECT_FALSE(current_branch(dir_ / "nogitdir"));
  put("emptygitdir/.git", "gitdir:   \n");
  EXPECT_FALSE(current_branch(dir_ / "emptygitdir"));
  // A path that begins with two slashes is refused as a gitdir.
  put("server/.git", "gitdir: //server/share/x\n");
  EXPECT_FALSE(current_branch(dir_ / "server"));
  // The byte 0xff cannot occur in UTF-8, so this name could not be shown as text.
  put("badutf/.git/HEAD", "ref: refs/heads/\xff\n");
  EXPECT_FALSE(current_branch(dir_ / "badutf"));
  stdfs::create_directories(dir_ / "fifo" / ".git");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
  // open would hang the test.
  ASSERT_EQ(::mkfifo((dir_ / "fifo" / ".git" / "HEAD").c_str(), 0644), 0);
  EXPECT_FALSE(current_branch(dir_ / "fifo"));  // and does not block
  stdfs::create_directories(dir_ / "headdir" / ".git" / "HEAD");
  EXPECT_FALSE(current_branch(dir_ / "headdir"));
}

}  // namespace
}  // namespace brisklane::git
