/*
 * Checks how git's diff output is turned into lines and counts, and how diffs are taken from each
 * source. Plain text goes first into collect_lines, diff_text_from and parse_numstat to fix their
 * rules on line ends, truncation and odd records. The RepoTest cases then run diff_file and
 * diff_numstat on real repositories whose files differ between commit, index and working tree.
 */
#include "git/diff.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git_fixture.hpp"

namespace brisklane::git {
namespace {

using namespace std::string_literals;
using test::RepoTest;
using Lines = std::vector<std::string>;
namespace stdfs = std::filesystem;

// A carriage return is dropped only right before a newline, so "lone\rcr" and "end\r" keep theirs.
// A final newline ends the last line and does not open an empty one.
TEST(CollectLines, LineRules) {
  struct Case {
    std::string text;
    Lines want;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"lone\rcr", {"lone\rcr"}},
      {"end\r", {"end\r"}},
  };
  for (const auto& c : cases) EXPECT_EQ(collect_lines(c.text), c.want) << c.text;
}

// The flag means that something was dropped: 5000 lines leave it false, while one more sets it,
// even an unfinished "x" at the end.
TEST(DiffTextFrom, KeepsFiveThousandLines) {
  auto text = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line\n";
    return s;
  };
  const auto exact = diff_text_from(text(5000));
  EXPECT_EQ(exact.lines.size(), 5000u);
  EXPECT_FALSE(exact.truncated);
  const auto more = diff_text_from(text(5001));
  EXPECT_EQ(more.lines.size(), 5000u);
  EXPECT_TRUE(more.truncated);
  const auto unterminated = diff_text_from(text(5000) + "x");
  EXPECT_TRUE(unterminated.truncated);
  EXPECT_EQ(diff_text_from("bad \xff\n").lines, Lines{"bad \xEF\xBF\xBD"});
}

TEST(ParseNumstat, CountsRenamesAndBinaries) {
  // The s suffix keeps the embedded NULs. Each record is a literal of its own, because a digit
  // right after "\0" in the same literal would be read as part of an octal escape.
  const std::string out =
      "3\t1\tplain.txt\0"s
      "-\t-\timage.png\0"s
      "3\t1\t\0old name\0new name\0"s
      "+4\tx\tpath\twith\ttabs\0"s
      "99999999999\t0\tbig\0"s
      "no tabs\0"s
      "1\tonly one tab\0"s
      "\0"s
      "7\t0\tlast without nul"s;
  // Only the first two tabs split a record, so later ones belong to the path. A rename has an
  // empty path followed by the old and the new name, of which the new one is kept. A count that is
  // no number or too large is left absent, while records with fewer than two tabs are skipped.
  const std::vector<DiffStat> want = {{"plain.txt", 3, 1}, {"image.png", {}, {}},
                                      {"new name", 3, 1},  {"path\twith\ttabs", 4, {}},
                                      {"big", {}, 0},      {"last without nul", 7, 0}};
  EXPECT_EQ(parse_numstat(out), want);
}

// Without the second name there is no path to report, so the entry is dropped and earlier ones
// stay. A new name that only lacks its closing NUL is still taken.
TEST(ParseNumstat, ARenameCutShortEndsTheList) {
  EXPECT_EQ(parse_numstat("1\t1\ta\0"
                          "2\t2\t\0old"s),
            (std::vector<DiffStat>{{"a", 1, 1}}));
  EXPECT_EQ(parse_numstat("2\t2\t\0old\0new"s), (std::vector<DiffStat>{{"new", 2, 2}}));
}

TEST_F(RepoTest, DiffsOfEachSource) {
  // Read as a glob, "[ab].txt" would match a.txt and b.txt. Both are changed below, so a pattern
  // match would add their headers to the diff.
  write("[ab].txt", "one\n");
  write("a.txt", "a\n");
  write("b.txt", "b\n");
  commit_all("first");
  write("[ab].txt", "two\n");
  write("a.txt", "changed\n");
  write("b.txt", "changed\n");
  write("staged.txt", "s\n");
  git({"add", "--", "staged.txt"});
  write("new.txt", "n1\nn2\n");
  write("empty.txt", "");

  const auto working = diff_file(repo_, "[ab].txt", DiffSource::WorkingTree);
  ASSERT_TRUE(working.ok()) << working.error();
  const auto& l = working.value().lines;
  EXPECT_EQ(l.front(), "diff --git a/[ab].txt b/[ab].txt");  // only that file
  EXPECT_EQ(std::count(l.begin(), l.end(), "-one"), 1);
  EXPECT_EQ(std::count(l.begin(), l.end(), "+two"), 1);
  EXPECT_EQ(std::count_if(l.begin(), l.end(),
                          [](const std::string& s) { return s.rfind("diff ", 0) == 0; }),
            1);

  const auto staged = diff_file(repo_, "staged.txt", DiffSource::Index);
  ASSERT_TRUE(staged.ok());
  EXPECT_EQ(staged.value().lines.back(), "+s");
  // The file was added and not touched since, so index and working tree agree and the diff is
  // empty, not an error.
  const auto clean = diff_file(repo_, "staged.txt", DiffSource::WorkingTree);
  ASSERT_TRUE(clean.ok());
  EXPECT_EQ(clean.value(), DiffText{});

  const auto untracked = diff_file(repo_, "new.txt", DiffSource::Untracked);
  ASSERT_TRUE(untracked.ok()) << untracked.error();
  EXPECT_EQ(untracked.value().lines.back(), "+n2");
  const auto empty = diff_file(repo_, "empty.txt", DiffSource::Untracked);
  ASSERT_TRUE(empty.ok()) << empty.error();
}

// The file went away between listing and diffing. Passing git's complaint on keeps that apart from
// a file with no changes.
TEST_F(RepoTest, AnUnreadableUntrackedSideIsAnErrorNotAnEmptyDiff) {
  const auto gone = diff_file(repo_, "deleted-since-status", DiffSource::Untracked);
  ASSERT_FALSE(gone.ok());
  EXPECT_NE(gone.error().find("Could not access"), std::string::npos) << gone.error();
  for (const std::string bad : {"../secret", "/etc/hostname", ""}) {
    EXPECT_EQ(diff_file(repo_, bad, DiffSource::Untracked).error(),
              "the path leads outside the repository")
        << bad;
  }
  EXPECT_FALSE(diff_file(repo_, "../secret", DiffSource::WorkingTree).ok());  // git refuses
  // This folder lies beside the repository, not inside it, so a search upwards from it does not
  // meet repo_.
  stdfs::create_directories(dir_ / "plain");
  const auto outside = diff_file(dir_ / "plain", "x", DiffSource::WorkingTree);
  ASSERT_FALSE(outside.ok());
}

// The two lists are separate: the move is staged and shows only in the index, the edits only in
// the working tree. The move comes as one entry under the new name with 0 and 0, and the file with
// NUL bytes has no counts.
TEST_F(RepoTest, NumstatOfWorkingTreeAndIndex) {
  write("a.txt", "1\n2\n3\n");
  write("bin", "\0\1\2"s);
  write("moved-from", "same\nlines\nhere\n");
  commit_all("first");
  write("a.txt", "1\nX\n3\n4\n");
  write("bin", "\0\1\3"s);
  git({"mv", "moved-from", "moved-to"});
  const auto work = diff_numstat(repo_, false);
  ASSERT_TRUE(work.ok()) << work.error();
  EXPECT_EQ(work.value(), (std::vector<DiffStat>{{"a.txt", 2, 1}, {"bin", {}, {}}}));
  const auto index = diff_numstat(repo_, true);
  ASSERT_TRUE(index.ok());
  EXPECT_EQ(index.value(), (std::vector<DiffStat>{{"moved-to", 0, 0}}));
}

}  // namespace
}  // namespace brisklane::git
