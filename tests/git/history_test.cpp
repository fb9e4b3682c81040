/*
 * Checks how git's log output becomes commits, activity counts and commit details. The parser
 * tests use made-up output, with visible characters in place of git's separators. The activity
 * tests pass in a fixed "now" and depend on the process time zone, which ZoneTest controls. The
 * RepoTest cases run the full path through git, including a repository without commits, and check
 * that ids and relative paths from a caller are refused when they do not fit.
 */
#include "git/history.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "fs/path_equal.hpp"
#include "git_fixture.hpp"

namespace brisklane::git {
namespace {

using namespace std::string_literals;
using namespace std::chrono;
using test::RepoTest;
namespace stdfs = std::filesystem;

// git's separators written as "|" (unit) and "#" (record).
std::string seps(std::string s) {
  // Every "|" and "#" is replaced, so the test texts cannot use either as ordinary content.
  for (auto& c : s) {
    if (c == '|') c = '\x1f';
    if (c == '#') c = '\x1e';
  }
  return s;
}

TEST(ParseRecentCommits, ReadsRecordsAndSkipsEmptyOnes) {
  // Line breaks around a record and blanks around the hash are removed, while leading blanks of
  // the subject stay. The second record ends after the author, so its other fields are empty; the
  // third has no hash and is dropped.
  const std::string out = seps(
      "abc1|Ann|2 hours ago|  Lead kept, trail dropped  #\n"
      "\r\n def2 |Bob#\n"
      "  |no hash#\n");
  const std::vector<RecentCommit> want = {
      {"abc1", "Ann", "2 hours ago", "  Lead kept, trail dropped"}, {"def2", "Bob", "", ""}};
  EXPECT_EQ(parse_recent_commits(out), want);
  EXPECT_TRUE(parse_recent_commits("").empty());
}

TEST(ParseLog, ReadsSevenFieldsAndSkipsShortRecords) {
  // An eighth field is ignored, so h2 keeps "No refs" as its subject. A time that is no number,
  // overflows or is a lone sign becomes 0 and the commit stays. Only h6, with six fields, is
  // dropped, which leaves five of six.
  const std::string out = seps(
      "h1|s1|Ann|1700000000|1 day ago|HEAD -> main, tag: v1|Subject  #\n"
      "h2|s2|Bob|+5|now||No refs|extra#\n"
      "h3|s3|Cy|x1|now||Bad time#\n"
      "h4|s4|Di|99999999999999999999|now||Overflow#\n"
      "h5|s5|Ed|-|now||Lone sign#\n"
      "h6|s6|six|1|now|fields#\n");
  const auto log = parse_log(out);
  ASSERT_EQ(log.size(), 5u);
  // The time is the fourth field in the text but the last member of Commit.
  EXPECT_EQ(log[0], (Commit{"h1", "s1", "Ann", "1 day ago", "HEAD -> main, tag: v1", "Subject",
                            1700000000}));
  EXPECT_EQ(log[1].refs, "");
  EXPECT_EQ(log[1].author_time, 5);
  EXPECT_EQ(log[1].subject, "No refs");
  EXPECT_EQ(log[2].author_time, 0);
  EXPECT_EQ(log[3].author_time, 0);
  EXPECT_EQ(log[4].author_time, 0);
}

// Sets TZ for one test and restores the test process's zone afterwards.
class ZoneTest : public ::testing::Test {
 protected:
  // tzset makes the C library take up the new TZ value; changing the environment alone need not
  // affect later conversions.
  void use_zone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  void TearDown() override { use_zone("UTC"); }
};

// Seconds since the epoch for a UTC date and time, independent of TZ, so expected values do not
// rest on the conversion under test.
std::int64_t utc(int y, unsigned m, unsigned d, int hh, int mm) {
  const sys_days date{year(y) / month(m) / day(d)};
  return duration_cast<seconds>(date.time_since_epoch()).count() + hh * 3600 + mm * 60;
}

TEST_F(ZoneTest, ActivityWindowEndsTodayAndCountsLocalDays) {
  const std::int64_t now = utc(2024, 7, 15, 12, 0);
  // The bound given to git reaches back further than the window: 31 days before noon on 15 July is
  // noon on 14 June, while the 30 days begin on 16 June. The surplus is filtered out when
  // counting.
  EXPECT_EQ(activity_since(now, 30), now - 31 * 86400);
  EXPECT_EQ(activity_since(now, 0), now - 86400);

  // Three stamps count: two today and one at the first minute of 16 June, whose plus sign is
  // accepted. The day before, tomorrow, unreadable lines and the largest 64-bit value are passed
  // over.
  const std::string out = std::to_string(now) + "\n" + std::to_string(now - 3600) + "\n" + "+" +
                          std::to_string(utc(2024, 6, 16, 0, 0)) + "\n" +    // first day
                          std::to_string(utc(2024, 6, 15, 23, 59)) + "\n" +  // one day early
                          std::to_string(now + 86400) + "\n" +               // tomorrow
                          "abc\n\n  \n" + std::to_string(INT64_MAX) + "\n";
  const auto a = count_activity(out, now, 30);
  ASSERT_EQ(a.days.size(), 30u);
  EXPECT_EQ(a.days.front().date, year(2024) / month(6) / day(16));
  EXPECT_EQ(a.days.back().date, year(2024) / month(7) / day(15));
  EXPECT_EQ(a.days.front().count, 1u);
  EXPECT_EQ(a.days.back().count, 2u);
  EXPECT_EQ(a.total, 3u);

  // A window above the maximum gives no days at all, whereas 0 is treated as one day, today.
  EXPECT_TRUE(count_activity("", now, kMaxActivityDays + 1).days.empty());
  const auto one = count_activity("", now, 0);
  ASSERT_EQ(one.days.size(), 1u);
  EXPECT_EQ(one.days[0].date, year(2024) / month(7) / day(15));
}

TEST_F(ZoneTest, EachStampUsesTheOffsetInForceAtItsOwnInstant) {
  // The zone is written as a rule, so no zone database is needed. Summer time ends on the first
  // Sunday of November, which is 3 November in 2024.
  use_zone("EST5EDT,M3.2.0,M11.1.0");
  // Today is in winter (UTC-5); the commit at 23:30 local on a summer day
  // (UTC-4) is 03:30 UTC the next day.
  const std::int64_t now = utc(2024, 11, 20, 17, 0);
  // Counting by UTC date would put this commit on 1 November.
  const std::int64_t summer_late = utc(2024, 11, 1, 3, 30);  // 2024-10-31 23:30 EDT
  const auto a = count_activity(std::to_string(summer_late), now, 30);
  // Must stop the test on failure: with a total of 1 exactly one day matches below, so the
  // iterator is valid to dereference.
  ASSERT_EQ(a.total, 1u);
  const auto at =
      std::find_if(a.days.begin(), a.days.end(), [](const ActivityDay& d) { return d.count == 1; });
  EXPECT_EQ(at->date, year(2024) / month(10) / day(31));
}

TEST_F(RepoTest, AnUnbornRepositoryHasAnEmptyHistoryAlsoInGerman) {
  ::setenv("LANGUAGE", "de", 1);
  ::setenv("LANG", "de_DE.UTF-8", 1);
  // All three calls run while the German locale is set, since git may translate its messages and
  // an unborn branch must be recognised anyway. The variables are removed before the assertions,
  // so an early return cannot leave them set for later tests.
  const auto recent = recent_commits(repo_, 15);
  const auto log = read_log(repo_, 8);
  const auto activity = commit_activity(repo_, 30);
  ::unsetenv("LANGUAGE");
  ::unsetenv("LANG");
  ASSERT_TRUE(recent.ok()) << recent.error();
  ASSERT_TRUE(log.ok()) << log.error();
  ASSERT_TRUE(activity.ok()) << activity.error();
  EXPECT_TRUE(recent.value().empty());
  EXPECT_TRUE(log.value().empty());
  // The days are still filled in, each with a count of 0.
  EXPECT_EQ(activity.value().days.size(), 30u);
  EXPECT_EQ(activity.value().total, 0u);
}

TEST_F(RepoTest, LogsOfARealRepository) {
  write("a", "1");
  commit_all("first  ");
  write("a", "2");
  commit_all("second");
  git({"tag", "v1"});
  // A limit of 1 must give the newest commit.
  const auto recent = recent_commits(repo_, 1);
  ASSERT_TRUE(recent.ok());
  ASSERT_EQ(recent.value().size(), 1u);
  EXPECT_EQ(recent.value()[0].subject, "second");
  EXPECT_EQ(recent.value()[0].author, "Test User");
  const auto log = read_log(repo_, 10);
  ASSERT_TRUE(log.ok());
  ASSERT_EQ(log.value().size(), 2u);
  EXPECT_EQ(log.value()[0].refs, "HEAD -> main, tag: v1");
  EXPECT_EQ(log.value()[1].subject, "first");
  EXPECT_EQ(log.value()[0].hash.size(), 40u);
  const auto activity = commit_activity(repo_, 30);
  ASSERT_TRUE(activity.ok());
  EXPECT_EQ(activity.value().total, 2u);
  EXPECT_EQ(activity.value().days.back().count, 2u);
  // Here a window that is too long is an error, unlike in count_activity, which returns an empty
  // list.
  EXPECT_EQ(commit_activity(repo_, 4'000'000'000u).error(),
            "the activity window is longer than 36525 days");
}

TEST_F(RepoTest, ShowCommitTakesOnlyHexIds) {
  write("a", "1\n");
  commit_all("first");
  // Even names that git would resolve, such as HEAD or a range, are refused, and a trailing blank
  // is not trimmed.
  for (const std::string bad : {"", "xyz", "abc1 ", "-p", "HEAD", "abc1..def2"}) {
    EXPECT_EQ(show_commit(repo_, bad).error(), "not a commit hash") << bad;
  }
  const std::string id = git({"rev-parse", "HEAD"}).substr(0, 7);
  const auto shown = show_commit(repo_, id);
  ASSERT_TRUE(shown.ok()) << shown.error();
  ASSERT_FALSE(shown.value().lines.empty());
  // Searching backwards from position 0 tests for a prefix.
  EXPECT_EQ(shown.value().lines[0].rfind("commit ", 0), 0u);
  EXPECT_FALSE(show_commit(repo_, "abc1").ok());  // git refuses an unknown prefix
}

TEST_F(RepoTest, JoinRepoPathStaysInside) {
  // Sets up three links: "out" leads out of the repository, "in" leads to a folder within it, and
  // "final-link" is itself the last part of a path and points outside.
  stdfs::create_directories(repo_ / "src");
  stdfs::create_directories(dir_ / "outside");
  stdfs::create_directory_symlink(dir_ / "outside", repo_ / "out");
  stdfs::create_directory_symlink(repo_ / "src", repo_ / "in");
  stdfs::create_symlink(dir_ / "outside" / "f", repo_ / "final-link");
  struct Case {
    std::string rel;
    bool ok;
  };
  // Links are followed in the parent folders but not in the last part, so "final-link" passes
  // while "out/f.txt" fails. Parts that do not exist yet are fine, and a backslash is an ordinary
  // character in a name.
  const Case cases[] = {
      {"src/main.c", true},
      {"./src/x", true},
      {"new/deeper/file", true},
      {"in/f.txt", true},
      {"final-link", true},
      {"a\\b", true},
      {"", false},
      {"../x", false},
      {"src/../../x", false},
      {"/etc/passwd", false},
      {"out/f.txt", false},
      {"out/new/f.txt", false},
  };
  for (const auto& c : cases) {
    const auto got = join_repo_path(repo_, c.rel);
    EXPECT_EQ(got.has_value(), c.ok) << c.rel;
    if (got && c.ok) {
      // The result is the plain join of both parts: "in/f.txt" keeps "in" and is not replaced by
      // the link's target.
      EXPECT_EQ(got->native(), (repo_ / c.rel).native());
    }
  }
}

}  // namespace
}  // namespace brisklane::git
