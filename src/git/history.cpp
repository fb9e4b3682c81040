/*
 * Reads commit history through git: short and full logs, the text of one commit, and commits
 * counted per local day. The log formats part fields with %x1f and end records with %x1e, the two
 * bytes the parsers split on, so format strings and field positions must change together.
 * read_list takes both logs from command to parser and treats a repository without commits as an
 * empty list. join_repo_path stands apart and decides whether a relative path stays inside the
 * repository.
 */
#include "git/history.hpp"

#include <climits>
#include <cstdlib>

#include "base/utf8.hpp"
#include "fs/local_path.hpp"
#include "fs/path_equal.hpp"
#include "git/runner.hpp"
#include "git/text.hpp"

namespace brisklane::git {

namespace {

constexpr char kUnit = '\x1f';
constexpr char kRecord = '\x1e';

// Git puts a line feed after each record, so later pieces begin with one that would otherwise
// precede the hash.
std::string_view drop_leading_line_ends(std::string_view s) {
  while (!s.empty() && (s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  return s;
}

std::string field(const std::vector<std::string_view>& f, std::size_t i) {
  return i < f.size() ? std::string(f[i]) : std::string();
}

template <class T>
base::Result<std::vector<T>> read_list(const std::filesystem::path& root,
                                       const std::vector<std::string>& args,
                                       std::vector<T> (*parse)(std::string_view)) {
  auto run = run_git(root, args, kGitLimit);
  if (!run.ok()) return run.fault();
  const GitOutput& out = run.value();
  if (out.code != 0) {
    if (has_no_commits(out.stderr)) return std::vector<T>();
    return base::Result<std::vector<T>>::failure(git_error_text(out));
  }
  // Decoding the whole output first lets the parsers copy fields as they are; the separators are
  // ASCII and survive it.
  return parse(lossy(out.stdout));
}

}  // namespace

std::vector<RecentCommit> parse_recent_commits(std::string_view output) {
  std::vector<RecentCommit> commits;
  for (auto piece : split(output, kRecord)) {
    const auto f = split(drop_leading_line_ends(piece), kUnit);
    const std::string_view hash = base::trim_unicode_space(f[0]);
    // What follows the last record separator is just a line feed, so that piece ends here.
    if (hash.empty()) continue;
    RecentCommit c;
    c.short_hash = std::string(hash);
    c.author = field(f, 1);
    c.relative_date = field(f, 2);
    c.subject = f.size() > 3 ? std::string(base::trim_unicode_space_end(f[3])) : std::string();
    commits.push_back(std::move(c));
  }
  return commits;
}

std::vector<Commit> parse_log(std::string_view output) {
  std::vector<Commit> commits;
  for (auto piece : split(output, kRecord)) {
    const auto f = split(drop_leading_line_ends(piece), kUnit);
    // Stricter than parse_recent_commits, which fills missing fields with empty text: a record
    // short of seven fields is dropped.
    if (f.size() < 7 || base::trim_unicode_space(f[0]).empty()) continue;
    Commit c;
    c.hash = std::string(base::trim_unicode_space(f[0]));
    c.short_hash = std::string(f[1]);
    c.author = std::string(f[2]);
    c.author_time = parse_i64(base::trim_unicode_space(f[3])).value_or(0);
    c.relative_date = std::string(f[4]);
    c.refs = std::string(f[5]);
    c.subject = std::string(base::trim_unicode_space_end(f[6]));
    commits.push_back(std::move(c));
  }
  return commits;
}

base::Result<std::vector<RecentCommit>> recent_commits(const std::filesystem::path& root,
                                                       std::uint32_t count) {
  return read_list<RecentCommit>(root,
                                 {"log", "-n" + std::to_string(count), "--no-color",
                                  "--no-show-signature", "--format=%h%x1f%an%x1f%ar%x1f%s%x1e"},
                                 &parse_recent_commits);
}

base::Result<std::vector<Commit>> read_log(const std::filesystem::path& root, std::uint32_t count) {
  return read_list<Commit>(
      root,
      {"log", "-n" + std::to_string(count), "--no-color", "--no-show-signature", "--decorate=short",
       "--format=%H%x1f%h%x1f%an%x1f%at%x1f%ar%x1f%D%x1f%s%x1e"},
      &parse_log);
}

base::Result<DiffText> show_commit(const std::filesystem::path& root, const std::string& id) {
  // Accepting only hexadecimal digits keeps options and revision expressions out of the command.
  bool hex = !id.empty();
  for (char c : id) hex = hex && is_hex_digit(c);
  if (!hex) return base::Result<DiffText>::failure("not a commit hash");
  auto run = run_git(root,
                     {"show", "--no-color", "--no-ext-diff", "--no-textconv", "--no-show-signature",
                      "--format=fuller", "--stat", "--patch", id, "--"},
                     kGitLimit);
  if (!run.ok()) return run.fault();
  if (run.value().code != 0) return base::Result<DiffText>::failure(git_error_text(run.value()));
  return diff_text_from(run.value().stdout);
}

std::optional<std::chrono::year_month_day> local_date(std::int64_t unix_time) {
  if (unix_time < std::int64_t{LONG_MIN} || unix_time > std::int64_t{LONG_MAX}) return std::nullopt;
  const std::time_t t = static_cast<std::time_t>(unix_time);
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return std::nullopt;
  // tm counts years from 1900 and months from 0, so 124 and 1 mean February 2024.
  const std::chrono::year_month_day ymd{std::chrono::year(tm.tm_year + 1900),
                                        std::chrono::month(static_cast<unsigned>(tm.tm_mon + 1)),
                                        std::chrono::day(static_cast<unsigned>(tm.tm_mday))};
  if (!ymd.ok()) return std::nullopt;
  return ymd;
}

std::int64_t activity_since(std::int64_t now, std::uint32_t days) {
  // Asks for one day more than the window: 7 days reach back 8 * 86400 = 691200 seconds. The first
  // calendar day can begin slightly over 7 * 86400 seconds ago when clocks change, and
  // count_activity drops the surplus.
  return now - (static_cast<std::int64_t>(days) + 1) * 86400;
}

CommitActivity count_activity(std::string_view output, std::int64_t now, std::uint32_t days) {
  using namespace std::chrono;
  CommitActivity a;
  // A window of 0 days is treated as 1, which is today alone.
  const std::uint32_t length = days == 0 ? 1 : days;
  const auto today = local_date(now);
  if (!today || length > kMaxActivityDays) return a;
  const sys_days last{*today};
  // Both ends belong to the window, so 7 days start 6 before today. Stepping by calendar date
  // keeps days of 23 or 25 hours from shifting the result.
  const sys_days first = last - std::chrono::days(length - 1);
  a.days.reserve(length);
  for (std::uint32_t i = 0; i < length; ++i)
    a.days.push_back({year_month_day{first + std::chrono::days(i)}, 0});

  for (auto line : split(output, '\n')) {
    line = base::trim_unicode_space(line);
    if (line.empty()) continue;
    const auto stamp = parse_i64(line);
    if (!stamp) continue;
    // Each stamp gets the zone offset in force at its own instant.
    const auto date = local_date(*stamp);
    if (!date) continue;
    const sys_days d{*date};
    // Drops the surplus from the wider query and stamps dated after today; it also keeps the index
    // below within the list.
    if (d < first || d > last) continue;
    a.days[static_cast<std::size_t>((d - first).count())].count += 1;
    a.total += 1;
  }
  return a;
}

base::Result<CommitActivity> commit_activity(const std::filesystem::path& root,
                                             std::uint32_t days) {
  if (days > kMaxActivityDays)
    return base::Result<CommitActivity>::failure("the activity window is longer than " +
                                                 std::to_string(kMaxActivityDays) + " days");
  // One clock reading serves both the query and the count, so they agree even if midnight passes
  // while git runs.
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  auto run = run_git(root,
                     {"log", "--since=" + std::to_string(activity_since(now, days)), "-n100000",
                      "--no-show-signature", "--format=%at"},
                     kGitLimit);
  if (!run.ok()) return run.fault();
  const GitOutput& out = run.value();
  if (out.code != 0) {
    // A repository without commits still gets its window of days, with zero counts.
    if (has_no_commits(out.stderr)) return count_activity({}, now, days);
    return base::Result<CommitActivity>::failure(git_error_text(out));
  }
  return count_activity(out.stdout, now, days);
}

std::optional<std::filesystem::path> join_repo_path(const std::filesystem::path& root,
                                                    std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  for (auto name : split(relative, '/')) {
    // Only a whole component counts: "a/../b" is refused, while "a..b" passes.
    if (name == "..") return std::nullopt;
  }
  // Joining an absolute path would discard root altogether.
  if (relative.front() == '/') return std::nullopt;
  std::filesystem::path joined = root / std::filesystem::path(std::string(relative));
  if (!fs::is_local_path(joined)) return std::nullopt;

  // Links inside the repository must not lead out of it; only a final link may.
  char* real_root = ::realpath(root.c_str(), nullptr);
  if (!real_root) return std::nullopt;
  const std::filesystem::path resolved_root(real_root);
  std::free(real_root);
  // The last component is left unresolved, so a file that no longer exists can still be joined.
  std::filesystem::path folder = joined.parent_path();
  // The deepest existing folder on the way.
  while (true) {
    char* real = ::realpath(folder.c_str(), nullptr);
    if (real) {
      const std::filesystem::path resolved(real);
      std::free(real);
      // Both sides are resolved before comparing, because root may itself be reached through a
      // link.
      if (!fs::path_starts_with(resolved, resolved_root)) return std::nullopt;
      break;
    }
    // The folder could not be resolved, perhaps because it was deleted, so its parent is tried
    // next: with a/b gone, a decides. Arriving at root this way gives no value.
    if (fs::paths_equal(folder, root) || !folder.has_relative_path()) return std::nullopt;
    folder = folder.parent_path();
  }
  return joined;
}

}  // namespace brisklane::git
