/*
 * Checks how git's NUL-separated status output becomes branch data and file entries. The first
 * tests hand literal records to the parser and its helpers, which needs no repository; the later
 * ones build real states and go through read_status. Expected entries come from two small builders
 * and are compared as whole structs, so a field set by mistake fails as well. Malformed records
 * are expected to be dropped without disturbing their neighbours.
 */
#include "git/status.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "git_fixture.hpp"

namespace brisklane::git {
namespace {

using namespace std::string_literals;
using test::RepoTest;
using K = ChangeKind;
namespace stdfs = std::filesystem;

TEST(GitStatusParse, EmptyOutputGivesNothing) {
  const auto s = git_status_parse("");
  EXPECT_TRUE(s.entries.empty());
  EXPECT_EQ(s.branch, BranchStatus{});
}

TEST(GitStatusParse, Headers) {
  struct Case {
    std::string out;
    BranchStatus want;
  };
  const std::string oid(40, 'a');
  // The s suffix is needed because a plain literal would end at its first NUL. The wanted fields
  // are head, oid, upstream, ahead and behind. Both counts are read separately, so "+x -2" still
  // gives 0 and 2. Of two head lines the later one wins, and a head line without a value gives an
  // empty name, which differs from the absent head of "(detached)".
  const Case cases[] = {
      {"# branch.oid (initial)\0# branch.head main\0"s, {"main", {}, {}, 0, 0}},
      {"# branch.oid " + oid + "\0# branch.head (detached)\0"s, {{}, oid, {}, 0, 0}},
      {"# branch.upstream origin/main\0# branch.ab +3 -1\0"s, {{}, {}, "origin/main", 3, 1}},
      {"# branch.ab +x -2\0"s, {{}, {}, {}, 0, 2}},
      {"# branch.ab  +4  \0# branch.head a\0# branch.head b\0"s, {"b", {}, {}, 4, 0}},
      {"# branch.head\0# branch.other x\0"s, {"", {}, {}, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(git_status_parse(c.out).branch, c.want) << c.out;
}

TEST(BranchLabel, NamesTheBranchOrTheDetachedCommit) {
  // The presence of a head decides, not its content: an empty name is returned as it is, even next
  // to an oid. Without a head the first seven characters of the oid are shown, or all of them if
  // there are fewer.
  EXPECT_EQ(branch_label({"main", {}, {}, 0, 0}), "main");
  EXPECT_EQ(branch_label({"", "abc", {}, 0, 0}), "");
  EXPECT_EQ(branch_label({{}, std::string(40, 'f'), {}, 0, 0}), "detached at fffffff");
  EXPECT_EQ(branch_label({{}, "abc", {}, 0, 0}), "detached at abc");
  EXPECT_EQ(branch_label({}), "detached");
}

// Leaves the untracked and conflicted flags at their defaults, so comparing with such an entry
// also proves that the parser did not set them.
FileChange change(std::string path, std::optional<K> index, std::optional<K> worktree,
                  std::optional<std::string> orig = {}) {
  FileChange c;
  c.path = std::move(path);
  c.orig_path = std::move(orig);
  c.index = index;
  c.worktree = worktree;
  return c;
}

// The two flags exclude each other here, and index and worktree stay absent: the letters of a
// conflict, UU or DU, are not kept in the entry.
FileChange special(std::string path, bool untracked) {
  FileChange c;
  c.path = std::move(path);
  c.untracked = untracked;
  c.conflicted = !untracked;
  return c;
}

TEST(GitStatusParse, Records) {
  // Six fields stand between the letters and the path: the submodule field, three modes and two
  // object ids. The closing blank lets a path follow directly.
  const std::string h6 = "N... 100644 100644 100644 1111 2222 ";
  // A rename has a seventh field, R100, and its old name comes as a separate NUL-ended item that
  // belongs to the record before it. Conflict records carry eight fields ahead of the path.
  const std::string out =
      "1 .M " + h6 + "a.txt\0"s + "1 A. " + h6 + "dir/with blanks.txt\0"s + "1 MM " + h6 +
      "both\0"s + "2 R. " + h6 + "R100 new name\0old name\0"s +
      "u UU N... 100644 100644 100644 100644 1 2 3 conflict\0"s +
      "u DU N... 100644 100644 100644 100644 1 2 3 deleted-by-us\0"s + "? untracked \xff\0"s +
      "! ignored\0"s + "1 .M N...\0"s +  // too few fields
      "1 MMM " + h6 + "three\0"s +       // three letters
      "12 .M " + h6 + "long kind\0"s + "x unknown\0"s + "1 D. " + h6 + "after\0"s;
  const auto s = git_status_parse(out);
  // Eight of the thirteen records survive. The last one, "after", shows that reading goes on
  // behind the unusable ones, and "old name" must not turn up as an entry of its own.
  const std::vector<FileChange> want = {change("a.txt", {}, K::Modified),
                                        change("dir/with blanks.txt", K::Added, {}),
                                        change("both", K::Modified, K::Modified),
                                        change("new name", K::Renamed, {}, "old name"),
                                        special("conflict", false),
                                        special("deleted-by-us", false),
                                        special("untracked \xff", true),
                                        change("after", K::Deleted, {})};
  EXPECT_EQ(s.entries, want);
}

TEST(GitStatusParse, ARenameWhoseFieldsAreMissingDoesNotSwallowTheNextItem) {
  // The old name may be taken from the next item only once the rename itself was readable;
  // otherwise the untracked file behind it would be lost.
  const auto s = git_status_parse("2 R. too few\0? next\0"s);
  ASSERT_EQ(s.entries.size(), 1u);
  EXPECT_EQ(s.entries[0], special("next", true));
}

TEST(SplitFields, CountsFieldsAndKeepsBlanksInThePath) {
  EXPECT_FALSE(split_fields("", 6));
  EXPECT_FALSE(split_fields(".M a b c d e", 6));     // body ends before the path
  EXPECT_FALSE(split_fields(".M a b c d e f ", 6));  // empty path
  EXPECT_FALSE(split_fields("M a b c d e f p", 6));  // one letter
  // The number says how many fields to skip between letters and path: a to f are passed over, and
  // the rest is taken whole, so the double blank in "p q  r" survives.
  const auto f = split_fields(".M a b c d e f p q  r", 6);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->letters, ".M");
  EXPECT_EQ(f->path, "p q  r");
}

TEST(MakeFileChange, LettersGiveKinds) {
  // The first letter describes the index and the second the worktree. A dot, a letter without a
  // kind such as U, or a missing letter leaves that side absent instead of failing.
  EXPECT_EQ(make_file_change(".M", "p", std::nullopt), change("p", {}, K::Modified));
  EXPECT_EQ(make_file_change("A.", "p", std::nullopt), change("p", K::Added, {}));
  EXPECT_EQ(make_file_change("CT", "p", "o"), change("p", K::Copied, K::TypeChanged, "o"));
  EXPECT_EQ(make_file_change("U?", "p", std::nullopt), change("p", {}, {}));
  EXPECT_EQ(make_file_change("", "p", std::nullopt), change("p", {}, {}));
}

TEST(SectionFilters, CutEntriesIntoThePanelsSections) {
  // "both" has changes on both sides and so has to appear in two sections, whereas the conflicted
  // and the untracked entry each belong to one.
  const std::vector<FileChange> entries = {
      change("staged", K::Added, {}), change("both", K::Modified, K::Modified),
      special("conflict", false), special("new", true), change("edited", {}, K::Deleted)};
  auto paths = [](const std::vector<const FileChange*>& list) {
    std::vector<std::string> out;
    for (const auto* e : list) out.push_back(e->path);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(paths(conflicted_entries(entries)), V{"conflict"});
  // The extra parentheses are for the preprocessor, which would otherwise split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ(paths(staged_entries(entries)), (V{"staged", "both"}));
  EXPECT_EQ(paths(unstaged_entries(entries)), (V{"both", "edited"}));
  EXPECT_EQ(paths(untracked_entries(entries)), V{"new"});
  // The lists point into the caller's vector, so they hold good only while that vector lives and
  // is not reallocated.
  EXPECT_EQ(staged_entries(entries)[1], &entries[1]);  // references, not copies
}

// On failure the error is recorded and an empty status returned, so the calling test runs on
// instead of reading a value that is not there.
GitStatus status_of(const std::filesystem::path& root) {
  auto r = read_status(root);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.ok() ? r.value() : GitStatus{};
}

TEST_F(RepoTest, StatusOfAnUnbornBranch) {
  write("new.txt", "x");
  const auto s = status_of(repo_);
  // The branch has a name before its first commit, but there is no object id yet.
  EXPECT_EQ(s.branch.head, "main");
  EXPECT_FALSE(s.branch.oid);
  EXPECT_EQ(s.entries, std::vector<FileChange>{special("new.txt", true)});
}

TEST_F(RepoTest, StatusOfADetachedHeadAndAStagedRename) {
  write("old.txt", "content\n");
  commit_all("one");
  // rev-parse ends its answer with a newline; taking 40 characters leaves just the id.
  const std::string head(test::git_ok(repo_, {"rev-parse", "HEAD"}).substr(0, 40));
  git({"switch", "-q", "--detach"});
  // The move is staged and the content unchanged, so git can pair both names, giving one renamed
  // entry rather than a deletion and an addition.
  git({"mv", "old.txt", "new.txt"});
  const auto s = status_of(repo_);
  EXPECT_FALSE(s.branch.head);
  EXPECT_EQ(s.branch.oid, head);
  EXPECT_EQ(branch_label(s.branch), "detached at " + head.substr(0, 7));
  EXPECT_EQ(s.entries, std::vector<FileChange>{change("new.txt", K::Renamed, {}, "old.txt")});
}

TEST_F(RepoTest, StatusOfConflicts) {
  write("both.txt", "base\n");
  write("gone.txt", "base\n");
  commit_all("base");
  // Three kinds of conflict are prepared: both.txt is edited on both branches, added.txt is
  // created on both with different text, and gone.txt is deleted here but edited on main.
  git({"switch", "-q", "-c", "other"});
  write("both.txt", "other\n");
  write("added.txt", "other\n");
  git({"rm", "-q", "gone.txt"});
  commit_all("other");
  git({"switch", "-q", "main"});
  write("both.txt", "main\n");
  write("added.txt", "main\n");
  write("gone.txt", "changed\n");
  commit_all("main");
  auto merge = run_git(repo_, {"merge", "-q", "other"}, kGitLimit);
  ASSERT_TRUE(merge.ok());
  // Had the merge succeeded, there would be no conflict to read and the comparison below would
  // mislead.
  ASSERT_NE(merge.value().code, 0);
  const auto s = status_of(repo_);
  // UU, AA and UD (deleted by them) all come as conflicted entries.
  EXPECT_EQ(s.entries,
            (std::vector<FileChange>{special("added.txt", false), special("both.txt", false),
                                     special("gone.txt", false)}));
}

TEST_F(RepoTest, StatusKeepsOddNamesAsBytesAndIgnoresSubmodulesAndFifos) {
  const std::vector<std::string> names = {"a b",      "line\nfeed", "-n",       "*",
                                          "[ab].txt", ":(glob)x",   "\xff.bin", "tab\there"};
  for (const auto& n : names) write(n, "x");
  // A named pipe is nothing git can track, so it must be missing from the list while the oddly
  // named files appear unquoted.
  ASSERT_EQ(::mkfifo((repo_ / "pipe").c_str(), 0644), 0);
  const auto s = status_of(repo_);
  std::vector<std::string> got;
  for (const auto& e : s.entries) got.push_back(e.path);
  auto want = names;
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);

  // A submodule with changes inside it shows nothing.
  const auto sub = dir_ / "sub";
  stdfs::create_directories(sub);
  git_in(sub, {"init", "-q"});
  commit_all("sub", sub);
  // The earlier files are cleared away so that the submodule alone decides the final result.
  for (const auto& n : names) stdfs::remove(repo_ / n);
  stdfs::remove(repo_ / "pipe");
  // Git refuses local paths as submodule sources by default, so the file protocol is allowed for
  // this one command.
  git({"-c", "protocol.file.allow=always", "submodule", "add", "-q", sub.string(), "mod"});
  commit_all("with submodule");
  // By default git would report the submodule as changed because of this untracked file; the
  // status is expected to leave it out.
  write("mod/dirty", "x");
  EXPECT_TRUE(status_of(repo_).entries.empty());
}

TEST_F(RepoTest, StatusOutsideARepositoryGivesGitsComplaint) {
  stdfs::create_directories(dir_ / "plain");
  // Git looks for a repository in the parent folders too, so this relies on the temporary folder
  // not lying inside one.
  auto r = read_status(dir_ / "plain");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().find("fatal: not a git repository"), 0u) << r.error();
}

}  // namespace
}  // namespace brisklane::git
