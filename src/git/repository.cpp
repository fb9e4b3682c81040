/*
 * Asks git, through run_git, where a repository's root is and which of its settings or hooks name
 * programs. The probe makes two calls: a configuration listing that next_config_line takes apart
 * entry by entry, then a query for the common git folder, whose hooks executable_hooks lists.
 * Nothing is kept between calls, so each one reflects the repository as it is then.
 */
#include "git/repository.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/utf8.hpp"
#include "git/runner.hpp"
#include "git/text.hpp"

namespace brisklane::git {

// Git matches this against keys with section and variable names in lower case, hence "hookspath".
// The part between them is free text: "credential\..*helper" takes both "credential.helper" and a
// helper set for one address.
const char* const kRiskPattern =
    "^(filter\\..*\\.(clean|smudge|process)|diff\\..*\\.(command|textconv)|diff\\.external"
    "|merge\\..*\\.driver"
    "|core\\.(fsmonitor|hookspath|sshcommand|pager|editor|askpass|gitproxy|alternaterefscommand)"
    "|credential\\..*helper|include\\.path|includeif\\..*\\.path"
    "|gpg\\.(.*\\.)?program|gpg\\.ssh\\.defaultkeycommand|commit\\.gpgsign|submodule\\.recurse)$";

base::Result<std::optional<std::filesystem::path>> repository_root(
    const std::filesystem::path& folder) {
  using R = base::Result<std::optional<std::filesystem::path>>;
  auto run = run_git(folder, {"rev-parse", "--show-toplevel"}, kGitLimit);
  if (!run.ok()) return run.fault();
  const GitOutput& out = run.value();
  // A git ended by a signal has no code, and an empty optional differs from 0, so that too gives
  // none.
  if (out.code != 0) return R(std::nullopt);
  // Only git's one line feed goes: a folder may end in a blank or a line feed.
  std::string root = out.stdout;
  if (!root.empty() && root.back() == '\n') root.pop_back();
  if (root.empty() || root.front() != '/') return R(std::nullopt);
  return R(std::filesystem::path(root));
}

std::optional<std::string> next_config_line(std::string_view& rest) {
  while (!rest.empty()) {
    const auto scope_end = rest.find('\0');
    // A scope without its NUL is an incomplete tail and is dropped.
    if (scope_end == std::string_view::npos) {
      rest = {};
      return std::nullopt;
    }
    const std::string_view scope = rest.substr(0, scope_end);
    rest.remove_prefix(scope_end + 1);
    const auto entry_end = rest.find('\0');
    const std::string_view entry = rest.substr(0, entry_end);
    rest = entry_end == std::string_view::npos ? std::string_view() : rest.substr(entry_end + 1);
    // The "-c" settings added by run_git come back under the scope "command", and core.pager among
    // them matches the pattern; without this test the probe would report them as the repository's.
    if (scope != "local" && scope != "worktree") continue;
    const auto lf = entry.find('\n');
    std::string line(entry.substr(0, lf));
    // A key set without "=" has no line feed and is kept alone; core.pager, a line feed and less
    // become "core.pager less".
    if (lf != std::string_view::npos) {
      line.push_back(' ');
      line += escape_controls(entry.substr(lf + 1));
    }
    return lossy(base::trim_unicode_space(line));
  }
  return std::nullopt;
}

std::vector<std::string> executable_hooks(const std::filesystem::path& hooks) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(hooks.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (name.size() >= 7 && name.substr(name.size() - 7) == ".sample") continue;
    const auto path = hooks / std::string(name);
    struct stat st {};
    // stat follows links, so a link to a regular file counts as a hook too.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::access(path.c_str(), X_OK) != 0) continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  for (auto& n : names) n = "hook " + lossy(escape_controls(n));
  return names;
}

base::Result<std::vector<std::string>> git_config_risk_probe(const std::filesystem::path& root) {
  using R = base::Result<std::vector<std::string>>;
  auto run =
      run_git(root, {"config", "-z", "--show-scope", "--includes", "--get-regexp", kRiskPattern},
              kGitLimit);
  if (!run.ok()) return run.fault();
  std::vector<std::string> lines;
  const GitOutput& out = run.value();
  // Exit code 1 is how git says that no key matched; other non-zero codes, or none at all, are
  // failures.
  if (out.code == 0) {
    std::string_view rest = out.stdout;
    while (auto line = next_config_line(rest)) lines.push_back(std::move(*line));
  } else if (out.code != 1) {
    return R::failure(git_error_text(out));
  }

  // Default hooks run on stage, commit, switch and worktree add.
  auto dir = run_git(root, {"rev-parse", "--path-format=absolute", "--git-common-dir"}, kGitLimit);
  if (!dir.ok()) return dir.fault();
  if (dir.value().code != 0) return R::failure(git_error_text(dir.value()));
  // Linked worktrees share the main repository's hooks, so the common folder is used and not the
  // worktree's own.
  std::string common = dir.value().stdout;
  if (!common.empty() && common.back() == '\n') common.pop_back();
  if (!common.empty() && common.front() == '/') {
    auto hooks = executable_hooks(std::filesystem::path(common) / "hooks");
    lines.insert(lines.end(), hooks.begin(), hooks.end());
  }
  return lines;
}

}  // namespace brisklane::git
