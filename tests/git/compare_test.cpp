/*
 * Checks the code that compares commits, working trees and pairs of files. The first tests feed
 * text to the parsers: commit ids, hunk ranges and the pairing of diff lines into side-by-side
 * rows. The RepoTest cases then build real histories and files, and pin down counts, size limits
 * and error texts. Ids are read back from git and handed to the functions under test.
 */
#include "git/compare.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git_fixture.hpp"

namespace brisklane::git {

// Google Test finds this by argument-dependent lookup, so it has to sit in ChangedFile's namespace
// and not in the unnamed one below. A missing count prints as "-": a link shows as "{u/link +- --
// U}".
void PrintTo(const ChangedFile& f, std::ostream* os) {
  auto n = [](std::optional<std::uint32_t> v) { return v ? std::to_string(*v) : "-"; };
  *os << "{" << f.path << " +" << n(f.added) << " -" << n(f.removed) << (f.untracked ? " U" : "")
      << "}";
}

namespace {

using namespace std::string_literals;
using test::RepoTest;
namespace stdfs = std::filesystem;
using K = SideRowKind;

// Both ends of the length range are tried from each side. As "-" is no hex digit, an accepted id
// can never be taken for a git option.
TEST(IsCommitId, FourToSixtyFourHexDigits) {
  EXPECT_FALSE(is_commit_id("abc"));
  EXPECT_TRUE(is_commit_id("abcd"));
  EXPECT_TRUE(is_commit_id("ABCDEF0123"));
  EXPECT_TRUE(is_commit_id(std::string(64, 'a')));
  EXPECT_FALSE(is_commit_id(std::string(65, 'a')));
  EXPECT_FALSE(is_commit_id("abcg"));
  EXPECT_FALSE(is_commit_id("-abc"));
}

// Git writes "0,0" for a side with no lines, and that becomes 1 so that numbering still starts at
// one. The largest 32-bit value is accepted and the next one gives nothing, with no wrap to 0.
TEST(ParseHunkRange, StartLineAtLeastOne) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> want;
  };
  const Case cases[] = {{"12,3", 12u},      {"+7", 7u},  {"0,0", 1u},
                        {"5", 5u},          {"", {}},    {"+", {}},
                        {"-", {}},          {"x,1", {}}, {"4294967295", 4294967295u},
                        {"4294967296", {}}, {",3", {}}};
  for (const auto& c : cases) EXPECT_EQ(parse_hunk_range(c.text), c.want) << c.text;
}

SideBySideRow row(K kind, std::optional<NumberedLine> l, std::optional<NumberedLine> r) {
  return {std::move(l), std::move(r), kind};
}

TEST(SideBySideRows, PairsRemovedWithAddedAndNumbersContext) {
  const std::vector<std::string> lines = {"diff --git a/f b/f",
                                          "index 1..2 100644",
                                          "--- a/f",
                                          "+++ b/f",
                                          "@@ -3,4 +3,3 @@ fn context",
                                          " x",
                                          "-old1",
                                          "-old2",
                                          "+new1",
                                          "",
                                          "\\ No newline at end of file",
                                          " y",
                                          "@@ -0,0 +1,2 @@",
                                          "+a",
                                          "+b",
                                          "@@ broken header",
                                          "+c"};
  const auto d = side_by_side_rows(lines);
  EXPECT_FALSE(d.binary);
  const std::vector<SideBySideRow> want = {
      row(K::HunkHeader, NumberedLine{0, "@@ -3,4 +3,3 @@ fn context"}, {}),
      row(K::Context, NumberedLine{3, "x"}, NumberedLine{3, "x"}),
      row(K::Changed, NumberedLine{4, "old1"}, NumberedLine{4, "new1"}),
      row(K::Removed, NumberedLine{5, "old2"}, {}),
      row(K::Context, NumberedLine{6, ""}, NumberedLine{5, ""}),
      row(K::Context, NumberedLine{7, "y"}, NumberedLine{6, "y"}),
      row(K::HunkHeader, NumberedLine{0, "@@ -0,0 +1,2 @@"}, {}),
      row(K::Added, {}, NumberedLine{1, "a"}),
      row(K::Added, {}, NumberedLine{2, "b"}),
      row(K::Context, NumberedLine{1, "@@ broken header"}, NumberedLine{3, "@@ broken header"}),
      row(K::Added, {}, NumberedLine{4, "c"}),
  };
  EXPECT_EQ(d.rows, want);
}

// The binary notice shows up only as the flag, so a caller must look at it before reading empty
// rows as "no change".
TEST(SideBySideRows, BinaryFilesAddNoRow) {
  const auto d = side_by_side_rows({"diff --git a/x b/x", "Binary files a/x and b/x differ"});
  EXPECT_TRUE(d.binary);
  EXPECT_TRUE(d.rows.empty());
}

TEST_F(RepoTest, MergeBaseOfRelatedAndUnrelatedHistories) {
  // The repository has no commits yet, so these exact messages have to come from checking the ids,
  // not from git.
  EXPECT_EQ(merge_base(repo_, "abc", "abcd").error(), "not a commit hash");
  EXPECT_EQ(merge_base(repo_, "abcd", std::string(65, 'a')).error(), "not a commit hash");
  EXPECT_EQ(merge_base(repo_, "abcg", "abcd").error(), "not a commit hash");
  write("a", "1");
  commit_all("base");
  // rev-parse ends its output with a newline; the first 40 characters are the bare hash.
  const std::string base = git({"rev-parse", "HEAD"}).substr(0, 40);
  write("a", "2");
  commit_all("main");
  const std::string main_tip = git({"rev-parse", "HEAD"}).substr(0, 40);
  // Branching from the first commit gives both sides a commit of their own, so the merge base
  // equals neither tip.
  git({"switch", "-q", "-c", "side", base});
  write("b", "1");
  commit_all("side");
  const std::string side_tip = git({"rev-parse", "HEAD"}).substr(0, 40);
  std::string upper = main_tip;
  // toupper is undefined for negative values, hence the cast through unsigned char. The upper-case
  // id must still resolve, and the answer comes back in git's lower case.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto mb = merge_base(repo_, upper, side_tip);
  ASSERT_TRUE(mb.ok()) << mb.error();
  EXPECT_EQ(mb.value(), base);

  // An orphan branch starts without a parent, so its first commit shares no ancestor with main.
  git({"switch", "-q", "--orphan", "alone"});
  write("c", "1");
  commit_all("unrelated");
  const std::string alone = git({"rev-parse", "HEAD"}).substr(0, 40);
  EXPECT_EQ(merge_base(repo_, alone, main_tip).error(), "the two branches share no commit");
  EXPECT_FALSE(merge_base(repo_, "abcd", main_tip).ok());  // git's own complaint
}

TEST_F(RepoTest, ChangesSinceCountsTrackedAndUntrackedFiles) {
  write("b", "1\n2\n");
  write("moved", "m\n");
  commit_all("base");
  const std::string base = git({"rev-parse", "HEAD"}).substr(0, 40);
  write("b", "1\n3\n4\n");
  // The rename is not paired up: the result lists the old name with one line removed and the new
  // name with one added.
  git({"mv", "moved", "renamed"});
  write("a", "x\ny");  // untracked, sorts before b
  write("u/final-lf", "x\ny\n");
  write("u/only-lf", "\n");
  write("u/empty", "");
  // A file of exactly the limit is counted, and as it holds nothing but newlines its count equals
  // its size. One byte more and the file is listed without counts.
  write("u/at-limit", std::string(kUntrackedCountLimit, '\n'));
  write("u/over-limit", std::string(kUntrackedCountLimit + 1, '\n'));
  // Only the first 8000 bytes are searched for a NUL. At index 7999 it is the last byte searched
  // and marks the file as binary; at index 8000 it goes unnoticed and the file counts as one line.
  write("u/nul-7999", std::string(7999, 'a') + '\0');
  write("u/nul-8000", std::string(8000, 'a') + '\0' + "\n");
  stdfs::create_symlink("/etc/hostname", repo_ / "u" / "link");

  const auto r = changes_since(repo_, base);
  ASSERT_TRUE(r.ok()) << r.error();
  const std::vector<ChangedFile> want = {
      {"a", 2, 0, true},
      {"b", 2, 1, false},
      {"moved", 0, 1, false},
      {"renamed", 1, 0, false},
      {"u/at-limit", static_cast<std::uint32_t>(kUntrackedCountLimit), 0, true},
      {"u/empty", 0, 0, true},
      {"u/final-lf", 2, 0, true},
      {"u/link", {}, {}, true},
      {"u/nul-7999", {}, {}, true},
      {"u/nul-8000", 1, 0, true},
      {"u/only-lf", 1, 0, true},
      {"u/over-limit", {}, {}, true},
  };
  // Order is part of the check: tracked and untracked files come merged in one list sorted by
  // path.
  EXPECT_EQ(r.value(), want);
  EXPECT_EQ(changes_since(repo_, "HEAD").error(), "not a commit hash");
}

TEST_F(RepoTest, OnlyTheFirstHundredUntrackedFilesAreOpened) {
  write("x", "1");
  commit_all("base");
  const std::string base = git({"rev-parse", "HEAD"}).substr(0, 40);
  for (int i = 0; i < 101; ++i) {
    char name[16];
    // Zero padding makes name order equal creation order, so index 99 is the hundredth file, the
    // last to be counted. The one after it is still listed, but with no count.
    std::snprintf(name, sizeof name, "f%03d", i);
    write(name, "line\n");
  }
  const auto r = changes_since(repo_, base);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.value().size(), 101u);
  EXPECT_EQ(r.value()[99].added, 1u);
  EXPECT_FALSE(r.value()[100].added);
}

TEST_F(RepoTest, DiffTwoFiles) {
  write("l", "same\nold\n", dir_);
  write("r", "same\nnew\n", dir_);
  write("same", "same\nold\n", dir_);
  const auto d = diff_two_files(repo_, dir_ / "l", dir_ / "r");
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d.value().lines.back(), "+new");
  const auto identical = diff_two_files(repo_, dir_ / "l", dir_ / "same");
  ASSERT_TRUE(identical.ok());
  EXPECT_TRUE(identical.value().lines.empty());
  // An absent side stands for a file that does not exist there, so all of the other side shows as
  // added.
  const auto added = diff_two_files(repo_, std::nullopt, dir_ / "r");
  ASSERT_TRUE(added.ok()) << added.error();
  EXPECT_EQ(added.value().lines.back(), "+new");
  // A side that vanished is an error, not "identical".
  EXPECT_FALSE(diff_two_files(repo_, dir_ / "l", dir_ / "missing").ok());

  // The size limit is inclusive and applies to one side alone: a file of exactly that size still
  // goes through.
  write("big", std::string(kSideBySideLimit + 1, 'x'), dir_);
  write("limit", std::string(kSideBySideLimit, 'x'), dir_);
  EXPECT_EQ(diff_two_files(repo_, dir_ / "l", dir_ / "big").error(),
            "larger than 2 MB: too large to show side by side");
  EXPECT_TRUE(diff_two_files(repo_, dir_ / "limit", std::nullopt).ok());
}

}  // namespace
}  // namespace brisklane::git
