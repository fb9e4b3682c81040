/*
 * Lists, creates and switches branches by running git, and separately finds a folder's current
 * branch by reading .git and HEAD directly. The list goes through parse_branches, which leaves the
 * ahead and behind text to parse_tracking. Commands that change the checkout share plain_run,
 * which reduces a run to success or a message. The direct route leads from current_branch through
 * read_small_text to parse_head_text and gives no value as soon as one step finds something
 * unexpected.
 */
#include "git/head.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "base/utf8.hpp"
#include "fs/file_io.hpp"
#include "fs/local_path.hpp"
#include "git/runner.hpp"
#include "git/text.hpp"

namespace brisklane::git {

namespace {

// Every switch runs quietly: its closing summary of local changes would run
// `git status` inside each submodule, and with it the submodule's own filters.
base::Status plain_run(const std::filesystem::path& root, const std::vector<std::string>& args) {
  auto run = run_git(root, args, kGitLimit);
  if (!run.ok()) return run.fault();
  if (run.value().code != 0) return base::Status::failure(git_error_text(run.value()));
  return base::Status::success();
}

std::string_view first_line(std::string_view text) {
  const auto lf = text.find('\n');
  // Without a line feed the text comes back whole, even with a final carriage return; both callers
  // trim the part they use.
  if (lf == std::string_view::npos) return text;
  std::string_view line = text.substr(0, lf);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool has_control(std::string_view s) {
  // Decoded code points below 32 and 127..159 (C1 as UTF-8 is C2 80..C2 9F).
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 32 || c == 127) return true;
    // In valid UTF-8 the byte after C2 lies between 80 and BF, so the upper bound alone singles
    // out C1: C2 85 is refused, C2 A0 passes.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) return true;
  }
  return false;
}

}  // namespace

void parse_tracking(std::string_view text, Branch& b) {
  text = base::trim_unicode_space(text);
  if (text == "gone") {
    b.upstream_gone = true;
    b.ahead = b.behind = 0;
    return;
  }
  for (auto piece : split(text, ',')) {
    std::vector<std::string_view> words;
    std::string_view rest = base::trim_unicode_space(piece);
    while (!rest.empty() && words.size() < 2) {
      std::size_t end = 0;
      // The word ends where trimming the rest would remove something, which is at the first space:
      // for "ahead 3" the loop stops at 5.
      while (end < rest.size() &&
             base::trim_unicode_space_start(rest.substr(end)).size() == rest.size() - end)
        ++end;
      words.push_back(rest.substr(0, end));
      rest = base::trim_unicode_space_start(rest.substr(end));
    }
    // A piece without two words or without a readable number leaves the counts alone. The empty
    // text of a branch level with its upstream therefore keeps both at 0.
    if (words.size() < 2) continue;
    const auto n = parse_u32(words[1]);
    if (!n) continue;
    if (words[0] == "ahead") b.ahead = *n;
    if (words[0] == "behind") b.behind = *n;
  }
}

std::vector<Branch> parse_branches(std::string_view output) {
  std::vector<Branch> branches;
  auto lines = split(output, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (auto line : lines) {
    const auto f = split(line, '\0');
    // The seven fields come in the order of the format string in list_branches, so the two must
    // change together.
    if (f.size() < 7) continue;
    Branch b;
    const std::string_view ref = f[0];
    if (ref.size() >= 13 && ref.starts_with("refs/remotes/")) {
      // A name such as refs/remotes/origin/HEAD points at the remote's default branch and would
      // list that branch twice.
      if (ref.ends_with("/HEAD")) continue;
      b.remote = true;
    } else if (!(ref.size() >= 11 && ref.starts_with("refs/heads/"))) {
      continue;
    }
    b.name = std::string(f[1]);
    b.head = f[2] == "*";
    if (!f[3].empty()) b.upstream = std::string(f[3]);
    parse_tracking(lossy(f[4]), b);
    b.committer_time = parse_i64(base::trim_unicode_space(f[5])).value_or(0);
    b.subject = lossy(f[6]);
    branches.push_back(std::move(b));
  }
  // Puts local branches before remote ones; being stable, the sort keeps git's newest-first order
  // within each group.
  std::stable_sort(branches.begin(), branches.end(),
                   [](const Branch& a, const Branch& b) { return !a.remote && b.remote; });
  return branches;
}

base::Result<std::vector<Branch>> list_branches(const std::filesystem::path& root) {
  auto run = run_git(root,
                     {"for-each-ref", "--sort=-committerdate",
                      "--format=%(refname)%00%(refname:short)%00%(HEAD)%00%(upstream:short)%00%("
                      "upstream:track,nobracket)%00%(committerdate:unix)%00%(subject)",
                      "refs/heads", "refs/remotes"},
                     kGitLimit);
  if (!run.ok()) return run.fault();
  if (run.value().code != 0)
    return base::Result<std::vector<Branch>>::failure(git_error_text(run.value()));
  return parse_branches(run.value().stdout);
}

base::Status check_branch_name(const std::filesystem::path& root, std::string_view name) {
  const std::string trimmed(base::trim_unicode_space(name));
  if (trimmed.empty()) return base::Status::failure("the branch name is empty");
  // Git would read a leading dash as an option, so such a name is refused before a command is
  // built.
  if (trimmed.front() == '-') return base::Status::failure("a branch name cannot start with '-'");
  auto run = run_git(root, {"check-ref-format", "--branch", trimmed}, kGitLimit);
  if (!run.ok()) return run.fault();
  if (run.value().code != 0)
    return base::Status::failure("'" + lossy(trimmed) + "' is not a valid branch name");
  return base::Status::success();
}

base::Status create_branch(const std::filesystem::path& root, std::string_view name) {
  const std::string trimmed(base::trim_unicode_space(name));
  // The check and the command get the same trimmed name, so what is created is what was checked.
  if (auto ok = check_branch_name(root, trimmed); !ok) return ok;
  return plain_run(root, {"switch", "--quiet", "-c", trimmed});
}

base::Status track_remote_branch(const std::filesystem::path& root, const std::string& name) {
  if (!name.empty() && name.front() == '-') return base::Status::failure("invalid branch name");
  // Creates a local branch that follows the remote one and takes its name without the remote's:
  // "origin/topic" gives "topic".
  return plain_run(root, {"switch", "--quiet", "--track", name});
}

base::Status switch_branch(const std::filesystem::path& root, const std::string& name) {
  if (!name.empty() && name.front() == '-') return base::Status::failure("invalid branch name");
  // Without --no-guess, a name that has no local branch could create one from a remote branch of
  // that name.
  return plain_run(root, {"switch", "--quiet", "--no-guess", name});
}

std::optional<std::string> read_small_text(const std::filesystem::path& path) {
  if (!fs::is_local_path(path)) return std::nullopt;
  fs::FileRead read = fs::read_file_start(path, 4096, /*follow_links=*/false);
  // Longer files are cut at 4096 bytes; if the cut splits a character, the text is invalid and no
  // value is returned.
  if (!read.ok() || !base::is_valid_utf8(read.data)) return std::nullopt;
  return std::move(read.data);
}

std::optional<HeadInfo> parse_head_text(std::string_view text) {
  const std::string_view line = base::trim_unicode_space(first_line(text));
  if (line.size() <= 3) return std::nullopt;
  HeadInfo info;
  if (line.starts_with("ref:")) {
    std::string_view ref = base::trim_unicode_space(line.substr(4));
    // The prefix has 11 characters, so "refs/heads/main" becomes "main". A ref outside refs/heads
    // keeps its full name, and the bare prefix becomes empty and is refused below.
    if (ref.size() > 10 && ref.starts_with("refs/heads/")) ref.remove_prefix(11);
    if (ref.empty() || has_control(ref)) return std::nullopt;
    info.name = std::string(ref);
    return info;
  }
  // A detached HEAD holds a bare hash instead of a ref; its first eight digits serve as the name.
  if (line.size() < 7 || !std::all_of(line.begin(), line.end(), is_hex_digit)) return std::nullopt;
  info.name = std::string(line.substr(0, 8));
  info.detached = true;
  return info;
}

std::optional<HeadInfo> current_branch(const std::filesystem::path& folder) {
  // The nearest folder upwards that holds a .git entry: a terminal in a
  // subfolder still shows its repository's branch.
  std::error_code ec;
  std::filesystem::path dir = folder.is_absolute() ? folder : std::filesystem::absolute(folder, ec);
  if (ec) return std::nullopt;
  struct stat st {};
  while (true) {
    if (::lstat((dir / ".git").c_str(), &st) == 0) break;
    // Only a missing entry lets the climb continue. Another error, such as denied access, ends it,
    // so that an outer repository is not reported in place of the unreadable one.
    if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
    if (!dir.has_relative_path()) return std::nullopt;
    dir = dir.parent_path();
  }
  const auto dot_git = dir / ".git";
  std::filesystem::path git_dir;
  bool linked = false;
  if (S_ISLNK(st.st_mode)) return std::nullopt;
  if (S_ISDIR(st.st_mode)) {
    git_dir = dot_git;
  } else {
    // In a linked worktree .git is a small file with a line such as "gitdir:
    // /repo/.git/worktrees/x", naming the folder that holds its HEAD.
    const auto text = read_small_text(dot_git);
    if (!text) return std::nullopt;
    const std::string_view line = first_line(*text);
    if (!line.starts_with("gitdir:")) return std::nullopt;
    const std::string_view target = base::trim_unicode_space(line.substr(7));
    if (target.empty()) return std::nullopt;
    // A relative target starts from the folder holding the .git file, not from the process's
    // working directory.
    git_dir = target.front() == '/' ? std::filesystem::path(std::string(target))
                                    : dir / std::string(target);
    linked = true;
  }
  const auto head = read_small_text(git_dir / "HEAD");
  if (!head) return std::nullopt;
  auto info = parse_head_text(*head);
  if (info) info->linked_worktree = linked;
  return info;
}

}  // namespace brisklane::git
