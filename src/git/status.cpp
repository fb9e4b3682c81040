/*
 * Reads the working-tree status with one git run and parses its NUL-separated output into branch
 * facts and a list of changes. Header items fill the branch part; other items are told apart by
 * their one-character kind, and the well-formed ones become entries in git's order. The section
 * functions pick pointers out of that list, so it must stay alive and unchanged while a section is
 * in use.
 */
#include "git/status.hpp"

#include "git/runner.hpp"
#include "git/text.hpp"

namespace brisklane::git {

base::Result<GitStatus> read_status(const std::filesystem::path& root) {
  // With -z git writes paths as raw bytes without quoting, so names with blanks or newlines reach
  // the parser unchanged.
  auto run = run_git(root,
                     {"status", "--porcelain=v2", "--branch", "-z", "--untracked-files=all",
                      "--ignore-submodules=all"},
                     kGitLimit);
  if (!run.ok()) return run.fault();
  if (run.value().code != 0) return base::Result<GitStatus>::failure(git_error_text(run.value()));
  return git_status_parse(run.value().stdout);
}

// None stands for a side without a change, which porcelain v2 writes as a dot, and for letters not
// listed.
std::optional<ChangeKind> change_kind(char letter) {
  switch (letter) {
    case 'M':
      return ChangeKind::Modified;
    case 'A':
      return ChangeKind::Added;
    case 'D':
      return ChangeKind::Deleted;
    case 'R':
      return ChangeKind::Renamed;
    case 'C':
      return ChangeKind::Copied;
    case 'T':
      return ChangeKind::TypeChanged;
    default:
      return std::nullopt;
  }
}

// Steps over `count` blank-separated fields after the two letters and takes all the rest as the
// path, so blanks in a name survive. For "M. N... 100644 100644 100644 id id a b.txt" and a count
// of 6, the letters are "M." and the path is "a b.txt". Both views point into `body`.
std::optional<StatusFields> split_fields(std::string_view body, int count) {
  const auto blank = body.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view letters = body.substr(0, blank);
  std::size_t at = blank + 1;
  for (int i = 0; i < count; ++i) {
    const auto next = body.find(' ', at);
    if (next == std::string_view::npos) return std::nullopt;
    at = next + 1;
  }
  const std::string_view path = body.substr(at);
  if (letters.size() != 2 || path.empty()) return std::nullopt;
  return StatusFields{letters, path};
}

FileChange make_file_change(std::string_view letters, std::string_view path,
                            std::optional<std::string_view> old_path) {
  FileChange c;
  // The first letter is the index side, the second the worktree side: "MD" gives Modified and
  // Deleted, so the entry shows as both staged and unstaged.
  c.index = change_kind(letters.size() > 0 ? letters[0] : '.');
  c.worktree = change_kind(letters.size() > 1 ? letters[1] : '.');
  c.path = std::string(path);
  if (old_path) c.orig_path = std::string(*old_path);
  return c;
}

namespace {

void read_header(BranchStatus& b, std::string_view text) {
  const auto blank = text.find(' ');
  const std::string_view key = text.substr(0, blank);
  const std::string_view value =
      blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  if (key == "branch.oid") {
    b.oid = value == "(initial)" ? std::nullopt : std::optional<std::string>(value);
  } else if (key == "branch.head") {
    b.head = value == "(detached)" ? std::nullopt : std::optional<std::string>(value);
  } else if (key == "branch.upstream") {
    b.upstream = std::string(value);
  } else if (key == "branch.ab") {
    // From "+2 -1", ahead becomes 2 and behind 1; the sign is cut off before parsing, and an
    // unreadable number counts as 0.
    for (const auto part : split(value, ' ')) {
      if (part.empty()) continue;
      if (part.front() == '+') b.ahead = parse_u32(part.substr(1)).value_or(0);
      if (part.front() == '-') b.behind = parse_u32(part.substr(1)).value_or(0);
    }
  }
}

}  // namespace

GitStatus git_status_parse(std::string_view output) {
  GitStatus status;
  const auto items = split(output, '\0');
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string_view item = items[i];
    if (item.empty()) continue;
    if (item.size() >= 2 && item[0] == '#' && item[1] == ' ') {
      read_header(status.branch, item.substr(2));
      continue;
    }
    const auto blank = item.find(' ');
    const std::string_view kind = item.substr(0, blank);
    const std::string_view body =
        blank == std::string_view::npos ? std::string_view() : item.substr(blank + 1);
    if (kind.size() != 1) continue;
    switch (kind[0]) {
      case '1':
        // The counts 6, 7 and 8 are the fields between letters and path: a rename or copy adds a
        // score, and a conflict has more modes and ids.
        if (auto f = split_fields(body, 6))
          status.entries.push_back(make_file_change(f->letters, f->path, std::nullopt));
        break;
      case '2':
        if (auto f = split_fields(body, 7)) {
          std::optional<std::string_view> old;
          // With -z the old path is an item of its own after the new one, so it is consumed here;
          // otherwise the loop would read it as a record.
          if (i + 1 < items.size()) old = items[++i];
          status.entries.push_back(make_file_change(f->letters, f->path, old));
        }
        break;
      case 'u':
        if (auto f = split_fields(body, 8)) {
          FileChange c;
          c.path = std::string(f->path);
          c.conflicted = true;
          status.entries.push_back(std::move(c));
        }
        break;
      case '?': {
        FileChange c;
        c.path = std::string(body);
        c.untracked = true;
        status.entries.push_back(std::move(c));
        break;
      }
      default:
        break;
    }
  }
  return status;
}

std::string branch_label(const BranchStatus& branch) {
  if (branch.head) return *branch.head;
  // substr also accepts an id shorter than seven characters and then gives all of it.
  if (branch.oid) return "detached at " + branch.oid->substr(0, 7);
  return "detached";
}

std::vector<const FileChange*> conflicted_entries(const std::vector<FileChange>& entries) {
  std::vector<const FileChange*> out;
  for (const auto& e : entries)
    if (e.conflicted) out.push_back(&e);
  return out;
}

std::vector<const FileChange*> staged_entries(const std::vector<FileChange>& entries) {
  std::vector<const FileChange*> out;
  for (const auto& e : entries)
    if (e.index && !e.conflicted) out.push_back(&e);
  return out;
}

std::vector<const FileChange*> unstaged_entries(const std::vector<FileChange>& entries) {
  std::vector<const FileChange*> out;
  for (const auto& e : entries)
    if (e.worktree && !e.conflicted) out.push_back(&e);
  return out;
}

std::vector<const FileChange*> untracked_entries(const std::vector<FileChange>& entries) {
  std::vector<const FileChange*> out;
  for (const auto& e : entries)
    if (e.untracked) out.push_back(&e);
  return out;
}

}  // namespace brisklane::git
