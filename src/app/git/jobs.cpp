/*
 * Runs git for the panel, its overlays and the dashboard, and turns the answers into values that
 * carry their own errors. The panel job works in stages, any of which can end it: find the root,
 * probe its configuration, read the status, then read commits and branches. The dashboard job
 * examines the worktrees in parallel and reads the rest one after another. Its reader threads
 * share inputs they only read, and each writes a result slot of its own.
 */
#include "app/git/jobs.hpp"

#include <sys/stat.h>

#include <fmt/format.h>
#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

#include "fs/local_path.hpp"
#include "fs/path_equal.hpp"
#include "git/paths.hpp"
#include "git/repository.hpp"
#include "git/staging.hpp"
#include "git/worktrees.hpp"

namespace brisklane::app {
namespace {

// stat follows symbolic links, so a link to a folder counts; a failing stat, as for a missing
// path, gives false.
bool is_folder(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One path is named, others are counted: {"a.txt"} gives "a.txt", three paths give "3 files".
std::string paths_argument(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return paths.front();
  return fmt::format("{} files", paths.size());
}

}  // namespace

GitPanelRefresh git_panel_job(GitPanelRequest request) {
  GitPanelRefresh out;
  // Folder and sequence are set before the first early return, so a failed result can still be
  // matched to its request.
  out.folder = std::move(request.folder);
  out.sequence = request.sequence;
  std::filesystem::path root;
  // A known root spares the lookup, but only while it is still a folder; a deleted one falls back
  // to the search.
  if (request.known_root && is_folder(*request.known_root)) {
    root = *request.known_root;
  } else {
    auto found = git::repository_root(out.folder);
    if (!found.ok()) {
      out.snapshot = GitFailed{found.error_text()};
      return out;
    }
    // The lookup itself worked and found no repository, which is an answer and not a failure.
    if (!found.value()) {
      out.snapshot = GitNotRepository{};
      return out;
    }
    root = *found.value();
  }
  const bool trusted =
      std::any_of(request.trusted_roots.begin(), request.trusted_roots.end(),
                  [&](const std::filesystem::path& t) { return fs::paths_equal(t, root); });
  // The probe must come before read_status. An untrusted root with findings ends here as
  // GitPaused; one without findings goes on, though it is not added to the trusted roots.
  if (!trusted) {
    auto probe = git::git_config_risk_probe(root);
    if (!probe.ok()) {
      out.snapshot = GitFailed{probe.error_text()};
      return out;
    }
    if (!probe.value().empty()) {
      out.snapshot = GitPaused{std::move(root), std::move(probe).value()};
      return out;
    }
  }
  auto status = git::read_status(root);
  if (!status.ok()) {
    out.snapshot = GitFailed{status.error_text()};
    return out;
  }
  // An unset field means "not read", which the view tells apart from an empty list.
  if (request.panel_visible) {
    out.recent = git::recent_commits(root, kRecentCommitCount);
    out.branches = git::list_branches(root);
  }
  out.snapshot = GitReady{std::move(root), std::move(status).value()};
  return out;
}

Result<std::string> git_change_job(GitChangeRequest request) {
  using R = Result<std::string>;
  const std::filesystem::path& root = request.root;
  // Callers pass the git result and the success text together, so the text is built even when git
  // fails and is then dropped.
  auto text = [](const base::Status& status, std::string done) -> R {
    if (!status.ok()) return status.fault();
    return R(std::move(done));
  };
  return std::visit(
      [&](auto& change) -> R {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, GitStage>) {
          return text(git::stage_paths(root, change.paths),
                      "Staged " + paths_argument(change.paths));
        } else if constexpr (std::is_same_v<T, GitUnstage>) {
          // Before the first commit there is no HEAD to restore the index from, so the call is
          // told which case it has.
          return text(git::unstage_paths(root, change.paths, request.has_commits),
                      "Unstaged " + paths_argument(change.paths));
        } else if constexpr (std::is_same_v<T, GitCommit>) {
          // A commit returns text that goes into the message, so it cannot pass through `text`,
          // which takes a bare status.
          auto done = git::commit_staged(root, change.message);
          if (!done.ok()) return done.fault();
          return R("Committed " + done.value());
        } else if constexpr (std::is_same_v<T, GitSwitch>) {
          return text(git::switch_branch(root, change.branch), "Switched to " + change.branch);
        } else if constexpr (std::is_same_v<T, GitTrack>) {
          return text(git::track_remote_branch(root, change.remote_branch),
                      "Created and switched to a branch tracking " + change.remote_branch);
        } else {
          // Only GitCreate is left here. A new alternative needs a branch of its own above.
          return text(git::create_branch(root, change.name),
                      "Created and switched to " + change.name);
        }
      },
      request.change);
}

Result<DiffText> diff_file_job(std::filesystem::path root, std::string path, DiffMode mode) {
  const git::DiffSource source = mode == DiffMode::Staged      ? git::DiffSource::Index
                                 : mode == DiffMode::Untracked ? git::DiffSource::Untracked
                                                               : git::DiffSource::WorkingTree;
  return git::diff_file(root, path, source);
}

Result<DiffText> show_commit_job(std::filesystem::path root, std::string id) {
  return git::show_commit(root, id);
}

GitHistory history_job(std::filesystem::path root) {
  auto log = git::read_log(root, kHistoryCommitCount);
  auto activity = git::commit_activity(root, kActivityDays);
  return GitHistory{std::move(root), std::move(log), std::move(activity)};
}

// The order of the checks matters: those that need no disk access come first, and the
// configuration probe runs before the status is read.
WorktreeState worktree_status_reader(std::string_view root_text,
                                     const std::vector<std::filesystem::path>& trusted_roots,
                                     const git::Worktree& worktree, std::size_t position) {
  const std::filesystem::path folder = worktree.path;
  // The repository shown comes first: it is Current at any position.
  if (git::slash_path(folder) == root_text) return WorktreeCurrent{};
  // Positions count from 0, so with a limit of 12 the worktrees 0 to 11 are read and 12 is not.
  if (position >= kWorktreesRead || worktree.bare) return WorktreeNotRead{};
  if (!folder.is_absolute() || !fs::is_local_path(folder)) return WorktreeNotLocal{};
  if (!is_folder(folder)) return WorktreeFolderMissing{};
  auto probe = git::git_config_risk_probe(folder);
  if (!probe.ok()) return WorktreeFailed{probe.error_text()};
  // Trust is looked up only when the probe finds something, so a failing probe gives
  // WorktreeFailed even for a trusted folder.
  if (!probe.value().empty()) {
    const bool trusted =
        std::any_of(trusted_roots.begin(), trusted_roots.end(),
                    [&](const std::filesystem::path& t) { return fs::paths_equal(t, folder); });
    if (!trusted) return WorktreeNeedsTrust{};
  }
  auto status = git::read_status(folder);
  if (!status.ok()) return WorktreeFailed{status.error_text()};
  const auto& entries = status.value().entries;
  const auto conflicts = static_cast<std::size_t>(std::count_if(
      entries.begin(), entries.end(), [](const git::FileChange& e) { return e.conflicted; }));
  // Conflicted entries count as changes too: five entries, two of them conflicted, give {5, 2}.
  return WorktreeRead{entries.size(), conflicts};
}

DashboardData dashboard_job(std::filesystem::path root,
                            std::vector<std::filesystem::path> trusted_roots) {
  DashboardData out;
  const std::string root_text = git::slash_path(root);
  auto listed = git::list_worktrees(root);
  if (!listed.ok()) {
    out.worktrees = listed.fault();
  } else {
    const std::vector<git::Worktree>& list = listed.value();
    // One reader per worktree, all started before any is waited for, so a
    // slow worktree holds up no other.
    std::vector<std::optional<WorktreeState>> states(list.size());
    std::vector<std::thread> readers;
    readers.reserve(list.size());
    try {
      // `i` is captured by value because the loop goes on changing it. The slots exist before the
      // first thread starts and no two threads share one, so no lock is needed.
      for (std::size_t i = 0; i < list.size(); ++i)
        readers.emplace_back([&, i] {
          // An exception leaving a thread's function would end the whole program.
          try {
            states[i] = worktree_status_reader(root_text, trusted_roots, list[i], i);
          } catch (...) {
            // Left empty: reported for this worktree alone.
          }
        });
    } catch (...) {
      // Destroying a joinable thread terminates the program, and the readers already started still
      // use these locals, so they are joined before the exception goes on.
      for (auto& t : readers) t.join();
      throw;
    }
    for (auto& t : readers) t.join();
    std::vector<WorktreeEntry> entries;
    entries.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
      entries.push_back({list[i], states[i]
                                      ? std::move(*states[i])
                                      : WorktreeState{WorktreeFailed{std::string(kReaderFailed)}}});
    out.worktrees = std::move(entries);
  }
  // These reads run even when the worktree listing failed, since each result keeps its own error.
  out.unstaged = git::diff_numstat(root, false);
  out.staged = git::diff_numstat(root, true);
  out.activity = git::commit_activity(root, kActivityDays);
  out.commits = git::read_log(root, kDashboardCommitCount);
  out.branches = git::list_branches(root);
  out.root = std::move(root);
  out.loaded_at = std::chrono::steady_clock::now();
  return out;
}

std::optional<std::string> remove_worktree_job(std::filesystem::path root,
                                               std::filesystem::path folder) {
  auto done = git::delete_worktree(root, folder);
  if (done.ok()) return std::nullopt;
  return done.error_text();
}

}  // namespace brisklane::app
