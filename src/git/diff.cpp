/*
 * Builds git diff commands and turns their output into a bounded list of display lines or into
 * per-file counts. diff_file and diff_numstat each run one command, hand on a failed run as a
 * fault and a refused exit code as git's message, and give stdout to a parser. The parsers need
 * nothing but text, so other commands' output can go through them too.
 */
#include "git/diff.hpp"

#include "base/utf8.hpp"
#include "git/history.hpp"
#include "git/runner.hpp"
#include "git/text.hpp"

namespace brisklane::git {

std::vector<std::string> collect_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // A carriage return is dropped only when a line feed follows it: "a\r\nb\r" gives "a" and
    // "b\r".
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

DiffText diff_text_from(std::string_view output) {
  DiffText d;
  std::size_t count = 0;
  while (!output.empty()) {
    const auto lf = output.find('\n');
    // This is tested only while output remains, so exactly 5000 lines are not marked as truncated;
    // a 5001st sets the flag.
    if (count == kDiffLineLimit) {
      d.truncated = true;
      break;
    }
    std::string_view line = output.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    d.lines.push_back(lossy(line));
    ++count;
    if (lf == std::string_view::npos) break;
    output.remove_prefix(lf + 1);
  }
  return d;
}

base::Result<DiffText> diff_file(const std::filesystem::path& root, const std::string& file,
                                 DiffSource source) {
  // Without an index git reads whatever path it is given; keep it to the repository.
  if (source == DiffSource::Untracked && !join_repo_path(root, file))
    return base::Result<DiffText>::failure("the path leads outside the repository");
  std::vector<std::string> args = {"diff", "--no-color", "--no-ext-diff", "--no-textconv",
                                   "--ignore-submodules=all"};
  if (source == DiffSource::Index) args.emplace_back("--cached");
  if (source == DiffSource::Untracked) args.emplace_back("--no-index");
  // What follows "--" is read as a path, so a file name starting with a dash is not taken for an
  // option.
  args.emplace_back("--");
  // Against /dev/null, a file git does not track shows as wholly added.
  if (source == DiffSource::Untracked) args.emplace_back("/dev/null");
  args.push_back(file);
  auto run = run_git(root, args, kGitLimit);
  if (!run.ok()) return run.fault();
  const GitOutput& out = run.value();
  // --no-index also exits 1 when it cannot read a side; that is only a
  // difference when git said nothing.
  const bool ok = out.code == 0 || (source == DiffSource::Untracked && out.code == 1 &&
                                    base::trim_unicode_space(out.stderr).empty());
  if (!ok) return base::Result<DiffText>::failure(git_error_text(out));
  return diff_text_from(out.stdout);
}

base::Result<std::vector<DiffStat>> diff_numstat(const std::filesystem::path& root, bool cached) {
  std::vector<std::string> args = {"diff",
                                   "--numstat",
                                   "-z",
                                   "--no-color",
                                   "--no-ext-diff",
                                   "--no-textconv",
                                   "--ignore-submodules=all"};
  if (cached) args.emplace_back("--cached");
  auto run = run_git(root, args, kGitLimit);
  if (!run.ok()) return run.fault();
  if (run.value().code != 0)
    return base::Result<std::vector<DiffStat>>::failure(git_error_text(run.value()));
  return parse_numstat(run.value().stdout);
}

std::vector<DiffStat> parse_numstat(std::string_view text) {
  std::vector<DiffStat> stats;
  // The next NUL-terminated item; `closed` tells whether a NUL ended it.
  auto next = [&text](bool& closed) {
    const auto nul = text.find('\0');
    closed = nul != std::string_view::npos;
    const std::string_view item = text.substr(0, nul);
    text = closed ? text.substr(nul + 1) : std::string_view();
    return item;
  };
  while (!text.empty()) {
    bool closed = false;
    const std::string_view item = next(closed);
    if (item.empty()) continue;
    const auto tab1 = item.find('\t');
    if (tab1 == std::string_view::npos) continue;
    const auto tab2 = item.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) continue;
    DiffStat s;
    // Git writes "-" for both counts of a binary file, which is no number, so they stay unset.
    s.added = parse_u32(item.substr(0, tab1));
    s.removed = parse_u32(item.substr(tab1 + 1, tab2 - tab1 - 1));
    // Only the first two tabs separate fields; a tab within the path is kept.
    std::string_view path = item.substr(tab2 + 1);
    // With -z a rename leaves this field empty and puts the old and new paths in the next two
    // items: "1\t2\t", "old", "new". The old path is read only to step past it. Output that ends
    // before the new path drops the entry.
    if (path.empty()) {
      if (text.empty()) break;
      bool old_closed = false;
      next(old_closed);
      if (!old_closed || text.empty()) break;
      bool new_closed = false;
      path = next(new_closed);
    }
    s.path = std::string(path);
    stats.push_back(std::move(s));
  }
  return stats;
}

}  // namespace brisklane::git
