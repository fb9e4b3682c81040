/*
 * Asks git for the commit two branches share, for what a worktree changed since a commit and for
 * the diff of two files, then arranges diff lines as paired rows. Commit ids must be hexadecimal
 * before they become arguments, so none can begin with a dash and pass for an option. In the row
 * builder, removed and added lines wait in two lists until a context line, a new hunk or the end
 * of input pairs them.
 */
#include "git/compare.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "base/utf8.hpp"
#include "fs/file_io.hpp"
#include "git/history.hpp"
#include "git/runner.hpp"
#include "git/text.hpp"

namespace brisklane::git {

bool is_commit_id(std::string_view id) {
  return id.size() >= 4 && id.size() <= 64 && std::all_of(id.begin(), id.end(), is_hex_digit);
}

base::Result<std::string> merge_base(const std::filesystem::path& folder, const std::string& a,
                                     const std::string& b) {
  using R = base::Result<std::string>;
  if (!is_commit_id(a) || !is_commit_id(b)) return R::failure("not a commit hash");
  auto run = run_git(folder, {"merge-base", "--", a, b}, kGitLimit);
  if (!run.ok()) return run.fault();
  const GitOutput& out = run.value();
  if (out.code == 0) {
    const std::string id(base::trim_unicode_space(lossy(out.stdout)));
    if (is_commit_id(id)) return id;
    return R::failure("git gave no merge base");
  }
  // Exit 1 with a silent stderr means no common ancestor; with text there, it is an error whose
  // message is passed on.
  if (out.code == 1 && base::trim_unicode_space(out.stderr).empty())
    return R::failure("the two branches share no commit");
  return R::failure(git_error_text(out));
}

std::optional<std::uint32_t> count_untracked_lines(const std::filesystem::path& path) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link gets no count even when it points at a regular
  // file.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > kUntrackedCountLimit) return std::nullopt;
  // Checked again once open: whatever is there now must be a regular file,
  // so a FIFO swapped in never blocks.
  const fs::FileRead read = fs::read_file_start(path, kUntrackedCountLimit + 1, false);
  const std::string& data = read.data;
  // One byte more than the limit was requested, so a file that grew after lstat shows up as too
  // large instead of being counted from a cut-off start.
  if (!read.ok() || data.size() > kUntrackedCountLimit) return std::nullopt;
  if (std::memchr(data.data(), 0, std::min(data.size(), kBinaryProbeBytes))) return std::nullopt;
  auto lines = static_cast<std::uint32_t>(std::count(data.begin(), data.end(), '\n'));
  // A last line without a line feed still counts: "a\nb" gives 2, "a\n" gives 1 and an empty file
  // gives 0.
  if (!data.empty() && data.back() != '\n') ++lines;
  return lines;
}

base::Result<std::vector<ChangedFile>> changes_since(const std::filesystem::path& worktree,
                                                     const std::string& base) {
  using R = base::Result<std::vector<ChangedFile>>;
  if (!is_commit_id(base)) return R::failure("not a commit hash");
  // Comparing the worktree with a commit covers committed, staged and unstaged changes alike. With
  // renames off each item carries a single path, and a moved tracked file appears as a removal and
  // an addition.
  auto diff = run_git(worktree,
                      {"diff", "--numstat", "-z", "--no-renames", "--no-color", "--no-ext-diff",
                       "--no-textconv", "--ignore-submodules=all", base, "--"},
                      kGitLimit);
  if (!diff.ok()) return diff.fault();
  if (diff.value().code != 0) return R::failure(git_error_text(diff.value()));
  std::vector<ChangedFile> files;
  for (auto& s : parse_numstat(diff.value().stdout))
    files.push_back({std::move(s.path), s.added, s.removed, false});

  auto others =
      run_git(worktree, {"ls-files", "--others", "--exclude-standard", "-z", "--"}, kGitLimit);
  if (!others.ok()) return others.fault();
  if (others.value().code != 0) return R::failure(git_error_text(others.value()));
  std::size_t seen = 0;
  for (auto item : split(others.value().stdout, '\0')) {
    if (item.empty()) continue;
    ChangedFile f;
    f.path = std::string(item);
    f.untracked = true;
    // Only the first 100 untracked files are opened for counting. Later ones are still listed with
    // both counts unset, as are files whose path is refused or whose lines are not counted.
    if (seen++ < kUntrackedCountedFiles) {
      if (auto full = join_repo_path(worktree, item)) {
        if (auto lines = count_untracked_lines(*full)) {
          f.added = *lines;
          f.removed = 0;
        }
      }
    }
    files.push_back(std::move(f));
  }
  std::stable_sort(files.begin(), files.end(),
                   [](const ChangedFile& a, const ChangedFile& b) { return a.path < b.path; });
  return files;
}

base::Result<DiffText> diff_two_files(const std::filesystem::path& folder,
                                      const std::optional<std::filesystem::path>& a,
                                      const std::optional<std::filesystem::path>& b) {
  using R = base::Result<DiffText>;
  const auto too_large = [](const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 &&
           static_cast<std::uint64_t>(st.st_size) > kSideBySideLimit;
  };
  const std::string message = "larger than 2 MB: too large to show side by side";
  if ((a && too_large(*a)) || (b && too_large(*b))) return R::failure(message);
  // An absent side becomes /dev/null, so the other file shows as wholly added or wholly removed.
  const std::string left = a ? a->native() : std::string("/dev/null");
  const std::string right = b ? b->native() : std::string("/dev/null");
  auto run = run_git(
      folder,
      {"diff", "--no-index", "--no-color", "--no-ext-diff", "--no-textconv", "--", left, right},
      kGitLimit);
  if (!run.ok()) return run.fault();
  const GitOutput& out = run.value();
  // Exit 1 is "they differ" only when git reported no trouble reading them.
  if (!(out.code == 0 || (out.code == 1 && base::trim_unicode_space(out.stderr).empty())))
    return R::failure(git_error_text(out));
  return diff_text_from(out.stdout);
}

// Keeps the start of a range and ignores its length: "12,5" and "12" both give 12. An empty side
// is written "0,0", and its 0 is raised to 1.
std::optional<std::uint32_t> parse_hunk_range(std::string_view text) {
  const auto comma = text.find(',');
  const auto n = parse_u32(text.substr(0, comma));
  if (!n) return std::nullopt;
  return std::max<std::uint32_t>(*n, 1);
}

// Pairs waiting lines by position, not by likeness: three removed and one added give one Changed
// row, then two Removed rows. Both lists end up empty, so the next block starts afresh.
void flush_pending_rows(std::vector<SideBySideRow>& rows, std::vector<NumberedLine>& removed,
                        std::vector<NumberedLine>& added) {
  const std::size_t n = std::max(removed.size(), added.size());
  for (std::size_t i = 0; i < n; ++i) {
    SideBySideRow row;
    if (i < removed.size()) row.left = std::move(removed[i]);
    if (i < added.size()) row.right = std::move(added[i]);
    row.kind = row.left && row.right ? SideRowKind::Changed
               : row.left            ? SideRowKind::Removed
                                     : SideRowKind::Added;
    rows.push_back(std::move(row));
  }
  removed.clear();
  added.clear();
}

SideBySideDiff side_by_side_rows(const std::vector<std::string>& lines) {
  SideBySideDiff diff;
  std::vector<NumberedLine> removed, added;
  std::uint32_t old_no = 0, new_no = 0;
  bool in_hunk = false;
  for (const std::string& line : lines) {
    const std::string_view l = line;
    // Lines inside a hunk begin with a space, a sign or a backslash, so file content is not
    // mistaken for this notice.
    if (l.starts_with("Binary files ") && l.ends_with(" differ")) {
      diff.binary = true;
      continue;
    }
    if (l.starts_with("@@ -")) {
      const std::string_view rest = l.substr(4);
      const auto close = rest.find(" @@");
      if (close != std::string_view::npos) {
        const std::string_view ranges = rest.substr(0, close);
        const auto plus = ranges.find(" +");
        if (plus != std::string_view::npos) {
          const auto o = parse_hunk_range(ranges.substr(0, plus));
          const auto n = parse_hunk_range(ranges.substr(plus + 2));
          if (o && n) {
            // Lines still waiting belong to the previous hunk and must come out before this
            // header. The counters then restart from its ranges: "@@ -10,3 +12,4 @@" sets them to
            // 10 and 12.
            flush_pending_rows(diff.rows, removed, added);
            diff.rows.push_back({NumberedLine{0, line}, std::nullopt, SideRowKind::HunkHeader});
            old_no = *o;
            new_no = *n;
            in_hunk = true;
            continue;
          }
        }
      }
    }
    // Skips the file headers before the first hunk, whose "---" and "+++" lines would otherwise
    // pass for removed and added content.
    if (!in_hunk) continue;
    // Git's note about a missing final line feed is not file content and uses up no line number.
    if (l.starts_with("\\")) continue;
    if (l.starts_with("+")) {
      added.push_back({new_no++, std::string(l.substr(1))});
      continue;
    }
    if (l.starts_with("-")) {
      removed.push_back({old_no++, std::string(l.substr(1))});
      continue;
    }
    flush_pending_rows(diff.rows, removed, added);
    const std::string text(l.starts_with(" ") ? l.substr(1) : l);
    diff.rows.push_back(
        {NumberedLine{old_no++, text}, NumberedLine{new_no++, text}, SideRowKind::Context});
  }
  flush_pending_rows(diff.rows, removed, added);
  return diff;
}

}  // namespace brisklane::git
