#pragma once
// Read-only history: recent commits, the decorated log, one commit's text,
// commits per local day, and the guard that joins a path to a repository.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "git/diff.hpp"

namespace brisklane::git {

struct RecentCommit {
  std::string short_hash;
  std::string author;
  std::string relative_date;
  std::string subject;
  bool operator==(const RecentCommit&) const = default;
};

struct Commit {
  std::string hash;
  std::string short_hash;
  std::string author;
  std::string relative_date;
  std::string refs;
  std::string subject;
  std::int64_t author_time = 0;
  bool operator==(const Commit&) const = default;
};

struct ActivityDay {
  std::chrono::year_month_day date;
  std::uint32_t count = 0;
  bool operator==(const ActivityDay&) const = default;
};

struct CommitActivity {
  std::vector<ActivityDay> days;  // oldest first, the last is today
  std::uint32_t total = 0;
};

base::Result<std::vector<RecentCommit>> recent_commits(const std::filesystem::path& root,
                                                       std::uint32_t count);
std::vector<RecentCommit> parse_recent_commits(std::string_view output);

base::Result<std::vector<Commit>> read_log(const std::filesystem::path& root, std::uint32_t count);
std::vector<Commit> parse_log(std::string_view output);

// "not a commit hash" unless `id` is non-empty hexadecimal.
base::Result<DiffText> show_commit(const std::filesystem::path& root, const std::string& id);

// The longest window taken (a hundred years); a longer one is refused
// rather than allocated.
inline constexpr std::uint32_t kMaxActivityDays = 36'525;

base::Result<CommitActivity> commit_activity(const std::filesystem::path& root, std::uint32_t days);
// The "--since=" value for a window of `days` at `now`.
std::int64_t activity_since(std::int64_t now, std::uint32_t days);
// Counts git's "%at" lines into a window of `days` ending on the local date of `now`.
CommitActivity count_activity(std::string_view output, std::int64_t now, std::uint32_t days);
// The local calendar date of a Unix time; none outside the calendar's range.
std::optional<std::chrono::year_month_day> local_date(std::int64_t unix_time);

// `root` joined with `relative` when that stays inside the repository and on
// local file systems: only plain names and "." ("/" separates), no empty
// path, and the existing folders on the way must resolve inside the resolved
// root (a link at the end stays allowed). Not normalised further.
std::optional<std::filesystem::path> join_repo_path(const std::filesystem::path& root,
                                                    std::string_view relative);

}  // namespace brisklane::git
