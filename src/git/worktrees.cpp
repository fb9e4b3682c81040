/*
 * Lists, adds and removes git worktrees and works out a default folder for a new one. Listing
 * turns git's NUL-separated records into structs. Adding checks the branch name and then the
 * folder before it asks git for the worktree, while the default folder is worked out from text
 * alone.
 */
#include "git/worktrees.hpp"

#include <sys/stat.h>

#include "base/utf8.hpp"
#include "fs/local_path.hpp"
#include "git/head.hpp"
#include "git/runner.hpp"
#include "git/text.hpp"

namespace brisklane::git {

// Keeps one record open at a time: a "worktree" item starts it, later items fill it, and an empty
// item or the next "worktree" closes it. Unknown keys are skipped, as are items that come with no
// record open.
std::vector<Worktree> parse_worktrees(std::string_view output) {
  std::vector<Worktree> list;
  std::optional<Worktree> open;
  for (auto item : split(output, '\0')) {
    if (item.empty()) {
      if (open) list.push_back(std::move(*open));
      // Moving out of an optional leaves it engaged, so without the reset the same record would be
      // pushed again in a moved-from state.
      open.reset();
      continue;
    }
    const auto blank = item.find(' ');
    const std::string_view key = item.substr(0, blank);
    const std::string value(blank == std::string_view::npos ? std::string_view()
                                                            : item.substr(blank + 1));
    if (key == "worktree") {
      if (open) list.push_back(std::move(*open));
      open = Worktree{};
      open->path = value;
      continue;
    }
    if (!open) continue;
    if (key == "HEAD") {
      open->head = value;
    } else if (key == "branch") {
      // "refs/heads/main" becomes "main", as the prefix is 11 characters long; any other ref is
      // kept in full.
      open->branch =
          value.size() > 10 && value.starts_with("refs/heads/") ? value.substr(11) : value;
    } else if (key == "detached") {
      open->detached = true;
    } else if (key == "bare") {
      open->bare = true;
    } else if (key == "locked") {
      // A lock without a reason gives an empty value, not none, so test for presence rather than
      // text.
      open->locked = value;
    } else if (key == "prunable") {
      open->prunable = value;
    }
  }
  if (open) list.push_back(std::move(*open));
  return list;
}

base::Result<std::vector<Worktree>> list_worktrees(const std::filesystem::path& root) {
  auto run = run_git(root, {"worktree", "list", "--porcelain", "-z"}, kGitLimit);
  if (!run.ok()) return run.fault();
  if (run.value().code != 0)
    return base::Result<std::vector<Worktree>>::failure(git_error_text(run.value()));
  return parse_worktrees(run.value().stdout);
}

base::Status add_worktree(const std::filesystem::path& root, const std::filesystem::path& folder,
                          std::string_view branch) {
  const std::string name(base::trim_unicode_space(branch));
  if (auto ok = check_branch_name(root, name); !ok) return ok;
  const std::string& text = folder.native();
  if (text.empty() || text.front() != '/' || !fs::is_local_path(folder))
    return base::Status::failure("the worktree folder must be an absolute path");
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0)
    return base::Status::failure(lossy(text) + " already exists");
  auto run = run_git(root, {"worktree", "add", "-b", name, "--", text}, kGitLongLimit);
  if (!run.ok()) return run.fault();
  if (run.value().code != 0) return base::Status::failure(git_error_text(run.value()));
  return base::Status::success();
}

base::Status delete_worktree(const std::filesystem::path& root,
                             const std::filesystem::path& folder) {
  // Without --force git refuses a worktree with modified or untracked files, and that refusal
  // comes back as the failure text.
  auto run = run_git(root, {"worktree", "remove", "--", folder.native()}, kGitLimit);
  if (!run.ok()) return run.fault();
  if (run.value().code != 0) return base::Status::failure(git_error_text(run.value()));
  return base::Status::success();
}

// For root "/src/app/" and branch "feature/login" the result is
// "/src/app-worktrees/feature-login". None comes back when the root has no name of its own, as
// with "/", or when nothing of the branch is left after cleaning.
std::optional<std::filesystem::path> worktree_folder_for(const std::filesystem::path& root,
                                                         std::string_view branch) {
  std::string folder = root.native();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::filesystem::path repo(folder);
  if (!repo.has_filename() || !repo.has_parent_path() || repo.parent_path() == repo)
    return std::nullopt;
  const std::string name = repo.filename().native();
  std::string safe(base::trim_unicode_space(branch));
  if (safe.empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < safe.size(); ++i) {
    const auto c = static_cast<unsigned char>(safe[i]);
    // U+0080 to U+009F take two bytes in UTF-8, C2 and then 80 to 9F, so both are consumed for one
    // dash.
    if (c == 0xC2 && i + 1 < safe.size() && static_cast<unsigned char>(safe[i + 1]) <= 0x9F) {
      out.push_back('-');  // a C1 control character
      ++i;
      continue;
    }
    const bool bad = c < 32 || c == 127 || c == '"' || c == '*' || c == '/' || c == ':' ||
                     c == '<' || c == '>' || c == '?' || c == '\\' || c == '|';
    out.push_back(bad ? '-' : safe[i]);
  }
  // Trimming dots as well keeps the last part from being "." or "..", which would name a different
  // folder.
  const auto edge = [](char c) { return c == ' ' || c == '-' || c == '.'; };
  std::size_t b = 0, e = out.size();
  while (b < e && edge(out[b])) ++b;
  while (e > b && edge(out[e - 1])) --e;
  out = out.substr(b, e - b);
  if (out.empty()) return std::nullopt;
  return repo.parent_path() / (name + "-worktrees") / out;
}

}  // namespace brisklane::git
