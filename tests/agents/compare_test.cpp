/*
 * Exercises the comparison of two git worktrees on repositories built on disk: choosing the two
 * sides, finding their common base, listing changed files, refusing folders that are not trusted,
 * and diffing a single file between the sides. The fixture commits a base and adds two linked
 * worktrees; a test then edits those folders, runs a job and checks the result or the error it
 * returns. The path comparison test needs no repository.
 */
#include "agents/compare.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../git/git_fixture.hpp"
#include "agents/compare_file.hpp"

namespace brisklane::agents {
namespace {

namespace stdfs = std::filesystem;
using git::test::RepoTest;

// Sides are told apart by their last folder name, as the leading directories depend on where the
// fixture lives.
std::string base_name(const CompareSide& s) {
  return stdfs::path(s.worktree.path).filename().string();
}

// main + two linked worktrees, each with changes since the shared commit.
class CompareJob : public RepoTest {
 protected:
  // The base commit has to come before the worktrees: both branches start from it, which makes it
  // the commit the two sides share.
  void SetUp() override {
    RepoTest::SetUp();
    write("shared.txt", "one\ntwo\nthree\n");
    write("keep.txt", "k\n");
    commit_all("base");
    a_ = dir_ / "wt-a";
    b_ = dir_ / "wt-b";
    git({"worktree", "add", "-q", "-b", "a", a_.string()});
    git({"worktree", "add", "-q", "-b", "b", b_.string()});
  }
  // An unset path leaves that side to the job's default. The list of trusted folders stays empty,
  // and 7 is the generation the result must carry back.
  CompareInputs inputs(std::optional<stdfs::path> wa = {}, std::optional<stdfs::path> wb = {}) {
    return {repo_, {}, std::move(wa), std::move(wb), 7};
  }
  stdfs::path a_, b_;
};

TEST_F(CompareJob, DefaultsToTheLinkedWorktreesAndListsTheirFiles) {
  write("shared.txt", "one\nTWO\nthree\n", a_);
  write("shared.txt", "one\ntwo\nthree\nfour\n", b_);
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "line\n";
  write("new.txt", twelve, b_);
  // The explicit length is needed because the data starts with a NUL byte, where a plain C string
  // would end at once.
  write("img.bin", std::string("\0\1\2\3", 4), a_);
  // Side A's list must span both commits and the working folder: img.bin is committed here, while
  // pyproject.toml is written afterwards and stays uncommitted.
  commit_all("a's binary", a_);
  write("pyproject.toml", "", a_);

  const CompareResult r = compare_job(inputs());
  EXPECT_EQ(r.generation, 7u);
  ASSERT_TRUE(r.sides);
  EXPECT_EQ(base_name(r.sides->first), "wt-a");
  EXPECT_EQ(base_name(r.sides->second), "wt-b");
  ASSERT_TRUE(r.base) << r.base.error();
  // Cuts off the newline that git prints after the 40 hex digits.
  EXPECT_EQ(r.base.value(), git({"rev-parse", "main"}).substr(0, 40));
  ASSERT_TRUE(r.sides->first.changes) << r.sides->first.changes.error();
  ASSERT_TRUE(r.sides->second.changes) << r.sides->second.changes.error();
  std::vector<std::string> paths;
  for (const CompareFile& f : r.files) paths.push_back(f.path);
  EXPECT_EQ(paths,
            (std::vector<std::string>{"img.bin", "new.txt", "pyproject.toml", "shared.txt"}));
  // The fixed indices below rely on the path order just checked: 0 is img.bin, 1 new.txt and 3
  // shared.txt.
  const CompareFile& shared = r.files[3];
  EXPECT_TRUE(shared.in_a && shared.in_b);  // changed on both sides
  const auto& b_changes = r.sides->second.changes.value();
  // in_a and in_b are optional indices into the change list of their own side; an empty one means
  // that side did not change the file.
  const git::ChangedFile& added = b_changes[*r.files[1].in_b];
  EXPECT_TRUE(added.untracked);
  EXPECT_EQ(added.added, 12u);
  EXPECT_FALSE(r.files[1].in_a);
  const git::ChangedFile& binary = r.sides->first.changes.value()[*r.files[0].in_a];
  EXPECT_FALSE(binary.added);                      // no line count for a binary file
  EXPECT_EQ(r.test_command, "python3 -m pytest");  // A's folder first
}

TEST_F(CompareJob, WantedWorktreesAndSwaps) {
  // The main worktree only when wanted.
  CompareResult r = compare_job(inputs(repo_, std::nullopt));
  EXPECT_EQ(base_name(r.sides->first), "repo");
  EXPECT_EQ(base_name(r.sides->second), "wt-b");  // default B
  r = compare_job(inputs(b_, a_));
  EXPECT_EQ(base_name(r.sides->first), "wt-b");
  EXPECT_EQ(base_name(r.sides->second), "wt-a");
  // The same folder twice: B falls back to the default other than A.
  r = compare_job(inputs(a_, a_));
  EXPECT_EQ(base_name(r.sides->first), "wt-a");
  EXPECT_EQ(base_name(r.sides->second), "wt-b");
  r = compare_job(inputs(b_, b_));
  EXPECT_EQ(base_name(r.sides->first), "wt-b");
  EXPECT_EQ(base_name(r.sides->second), "wt-a");
  // A folder spelled with another letter case is another folder here.
  r = compare_job(inputs(dir_ / "WT-B", std::nullopt));
  // WT-B matches no listed worktree, so A takes its default, wt-a, instead of wt-b.
  EXPECT_EQ(base_name(r.sides->first), "wt-a");
}

TEST_F(CompareJob, PrunableAndHeadlessWorktreesAreNeverChosen) {
  const stdfs::path gone = dir_ / "wt-gone";
  git({"worktree", "add", "-q", "-b", "gone", gone.string()});
  // Deleted behind git's back, so git still has a record of the worktree but finds no folder for
  // it.
  stdfs::remove_all(gone);  // prunable now
  const stdfs::path orphan = dir_ / "wt-orphan";
  git({"worktree", "add", "-q", "-b", "o", orphan.string()});
  // HEAD now names a branch without a commit, which leaves nothing to find a common base from.
  git_in(orphan, {"checkout", "-q", "--orphan", "unborn"});
  CompareResult r = compare_job(inputs(gone, orphan));
  ASSERT_TRUE(r.sides);
  EXPECT_EQ(base_name(r.sides->first), "wt-a");
  EXPECT_EQ(base_name(r.sides->second), "wt-b");
}

TEST_F(CompareJob, OneWorktreeOnlyAndUnrelatedHistories) {
  git({"worktree", "remove", "--force", b_.string()});
  git({"worktree", "remove", "--force", a_.string()});
  write("Cargo.toml", "");
  CompareResult r = compare_job(inputs());
  // With the main worktree alone there is no pair, and the reason is reported through the base's
  // error.
  EXPECT_FALSE(r.sides);
  EXPECT_EQ(r.base.error(), kFewerThanTwo);
  EXPECT_TRUE(r.files.empty());
  EXPECT_EQ(r.test_command, "cargo test");  // from the repository

  const stdfs::path other = dir_ / "other";
  git({"worktree", "add", "-q", "-b", "x", other.string()});
  git_in(other, {"checkout", "-q", "--orphan", "unrelated"});
  // An orphan checkout keeps the old files and index. Clearing them leaves o.txt for the next
  // commit, a root commit that shares no ancestor with main.
  git_in(other, {"rm", "-rfq", "."});
  write("o.txt", "o\n", other);
  commit_all("unrelated", other);
  r = compare_job(inputs());
  ASSERT_TRUE(r.sides);
  ASSERT_FALSE(r.base);
  // Without a base neither side can list changes, so both repeat the base's error.
  EXPECT_EQ(r.sides->first.changes.error(), r.base.error());
  EXPECT_EQ(r.sides->second.changes.error(), r.base.error());
  EXPECT_TRUE(r.files.empty());
}

TEST_F(CompareJob, AWorktreeRemovedBeforeItIsReadIsNotFound) {
  const auto listed = git::list_worktrees(repo_);
  ASSERT_TRUE(listed);
  stdfs::remove_all(b_);
  // Called directly to hit the gap between listing and reading: compare_job lists the worktrees
  // itself and would pass over the deleted folder.
  EXPECT_EQ(read_worktree_changes(std::string("HEAD"), {}, b_).error(), kFolderNotFound);
  EXPECT_EQ(read_worktree_changes(std::string("HEAD"), {}, "relative/wt").error(), kNotLocal);
  // The folder exists here, so the error can come from nothing but the failed base, passed on
  // unchanged.
  EXPECT_EQ(read_worktree_changes(base::Result<std::string>::failure("no base"), {}, a_).error(),
            "no base");
}

// Worktrees whose shared configuration runs a program on every diff: only
// the one whose own folder is trusted, exactly, is read.
TEST_F(CompareJob, OnlyAnExactlyTrustedFolderIsRead) {
  const stdfs::path marker = dir_ / "filter-ran";
  write(".gitattributes", "*.txt filter=mark\n");
  commit_all("attributes");
  // WT differs from the trusted wt in case alone and wt-evil merely extends its name, so folding
  // case or matching prefixes would accept one of them. The test needs a file system that keeps wt
  // and WT apart.
  const stdfs::path wt = dir_ / "wt", WT = dir_ / "WT", evil = dir_ / "wt-evil";
  for (const auto& f : {wt, WT, evil}) {
    git({"worktree", "add", "-q", "-b", f.filename().string(), f.string()});
    write("shared.txt", "changed\n", f);
  }
  // Set after the setup's own git calls, so that a marker can come from nothing but the job. The
  // trailing cat passes the file's content through.
  git({"config", "filter.mark.clean", "touch " + marker.string() + "; cat"});
  const std::vector<stdfs::path> trusted = {wt};
  CompareInputs in{repo_, trusted, WT, evil, 1};
  const CompareResult r = compare_job(in);
  ASSERT_TRUE(r.sides);
  EXPECT_EQ(base_name(r.sides->first), "WT");
  EXPECT_EQ(base_name(r.sides->second), "wt-evil");
  EXPECT_EQ(r.sides->first.changes.error(), kNotTrusted);
  EXPECT_EQ(r.sides->second.changes.error(), kNotTrusted);
  // The refusal must come before git compares any content there; a check made after the diff would
  // leave the marker behind.
  EXPECT_FALSE(stdfs::exists(marker));
  // Trusted by its own folder, it is read (and its filter runs).
  in.trusted_roots.push_back(WT);
  const CompareResult trusted_run = compare_job(in);
  EXPECT_TRUE(trusted_run.sides->first.changes);
  EXPECT_EQ(trusted_run.sides->second.changes.error(), kNotTrusted);
}

TEST(SamePath, ExactComponentsHereAndTheWindowsFormApart) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Trailing and doubled slashes do not count, but letter case does, and a backslash is an
  // ordinary character of the name. The Windows form below folds case and takes either separator.
  for (const Case& c : std::vector<Case>{{"/src/app", "/src/app", true},
                                         {"/src/app/", "/src/app", true},
                                         {"/src//app", "/src/app", true},
                                         {"/src/App", "/src/app", false},
                                         {"/src/app-evil", "/src/app", false},
                                         {"/src/app\\", "/src/app", false}})
    EXPECT_EQ(same_path(c.a, c.b), c.same) << c.a << " " << c.b;
  EXPECT_TRUE(same_windows_path("C:\\Src\\App\\", "c:/src/app"));
  EXPECT_FALSE(same_windows_path("C:\\Src\\App2", "c:/src/app"));
}

class CompareFileJob : public CompareJob {};

TEST_F(CompareFileJob, RowsAndFailures) {
  write("shared.txt", "one\nTWO\nthree\n", a_);
  write("only-b.txt", "x\ny\n", b_);
  stdfs::create_directories(a_ / "dir.txt");
  write("dir.txt", "f\n", b_);
  stdfs::create_directory_symlink(dir_, a_ / "out");
  auto job = [&](const std::string& path) { return compare_file_job({repo_, a_, b_, path, 3}); };
  CompareFileResult r = job("shared.txt");
  EXPECT_EQ(r.generation, 3u);
  ASSERT_TRUE(r.rows) << r.rows.error();
  EXPECT_FALSE(r.rows.value().rows.empty());
  r = job("only-b.txt");
  ASSERT_TRUE(r.rows) << r.rows.error();
  for (const auto& row : r.rows.value().rows) {
    // Hunk headers belong to neither side. Every other row must lack a left cell, since the file
    // is absent from A.
    if (row.kind != git::SideRowKind::HunkHeader) {
      EXPECT_FALSE(row.left);
    }
  }
  EXPECT_EQ(job("../x").rows.error(), kOutsideWorktree);
  EXPECT_EQ(job("out/repo/shared.txt").rows.error(), kOutsideWorktree);
  EXPECT_EQ(job("dir.txt").rows.error(), kNotRegularFile);
  EXPECT_EQ(job("gone.txt").rows.error(), "the file exists in neither worktree (deleted in both)");
  // 3 << 20 is 3145728 bytes on one line, which must end in a failure and not in rows.
  write("big.txt", std::string(3 << 20, 'a'), a_);
  EXPECT_FALSE(job("big.txt").rows);
}

// The file job looks for each side first and diffs afterwards; a file that
// goes in between is git's failure to read it, never an empty diff.
TEST_F(CompareFileJob, AFileGoneBeforeTheDiffIsAFailure) {
  write("f.txt", "one\n", a_);
  write("f.txt", "one\n", b_);
  const auto left = worktree_file_path("f.txt", a_);
  const auto right = worktree_file_path("f.txt", b_);
  ASSERT_TRUE(std::holds_alternative<stdfs::path>(left));
  ASSERT_TRUE(std::holds_alternative<stdfs::path>(right));
  // The baseline: equal files give a successful diff with no rows, so a missing file has to be a
  // failure or it would look like equality.
  const auto same =
      git::diff_two_files(repo_, std::get<stdfs::path>(left), std::get<stdfs::path>(right));
  ASSERT_TRUE(same) << same.error();
  EXPECT_TRUE(git::side_by_side_rows(same.value().lines).rows.empty());  // identical
  // left and right keep the paths found earlier, so the second diff is handed one that no longer
  // exists.
  stdfs::remove(a_ / "f.txt");
  const auto gone =
      git::diff_two_files(repo_, std::get<stdfs::path>(left), std::get<stdfs::path>(right));
  EXPECT_FALSE(gone);
}

}  // namespace
}  // namespace brisklane::agents
