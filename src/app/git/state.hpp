#pragma once
// The git side panel, its overlays and the Git Control Center page: what the
// background jobs read and what the panel keeps between refreshes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "git/diff.hpp"
#include "git/head.hpp"
#include "git/history.hpp"
#include "git/status.hpp"
#include "git/worktrees.hpp"
#include "ui/text_editor.hpp"

namespace brisklane::app {

using base::Result;

// Which side of a file a diff shows. An untracked file has no index entry,
// so its diff is asked for differently from a tracked one.
enum class DiffMode : std::uint8_t { WorkingTree, Staged, Untracked };

using git::DiffText;

// What the panel knows about the work folder's repository.
struct GitNotRepository {
  bool operator==(const GitNotRepository&) const = default;
};
// The repository's own configuration or hooks could run programs; nothing
// more is read until its root is trusted.
struct GitPaused {
  std::filesystem::path root;
  std::vector<std::string> programs;
};
struct GitFailed {
  std::string message;
};
struct GitReady {
  std::filesystem::path root;
  git::GitStatus status;
};
using GitSnapshot = std::variant<GitNotRepository, GitPaused, GitFailed, GitReady>;

// The panel refresh's request and value. `sequence` numbers the refreshes
// so an older read arriving late never replaces a newer one.
struct GitPanelRequest {
  std::filesystem::path folder;
  std::vector<std::filesystem::path> trusted_roots;
  std::optional<std::filesystem::path> known_root;
  bool panel_visible = false;
  std::uint64_t sequence = 0;
};
struct GitPanelRefresh {
  std::filesystem::path folder;
  GitSnapshot snapshot;
  std::optional<Result<std::vector<git::RecentCommit>>> recent;
  std::optional<Result<std::vector<git::Branch>>> branches;
  std::uint64_t sequence = 0;
};

// The history view's data: the newest commits and commits per day.
struct GitHistory {
  std::filesystem::path root;
  Result<std::vector<git::Commit>> log;
  Result<git::CommitActivity> activity;
};
using CommitDetails = DiffText;

// What the Control Center's loader found for one worktree.
struct WorktreeCurrent {  // the repository shown; nothing was run for it
  bool operator==(const WorktreeCurrent&) const = default;
};
struct WorktreeRead {
  std::size_t changes = 0;
  std::size_t conflicts = 0;
  bool operator==(const WorktreeRead&) const = default;
};
struct WorktreeNeedsTrust {  // its own config runs programs; not read
  bool operator==(const WorktreeNeedsTrust&) const = default;
};
struct WorktreeFolderMissing {
  bool operator==(const WorktreeFolderMissing&) const = default;
};
struct WorktreeNotLocal {
  bool operator==(const WorktreeNotLocal&) const = default;
};
struct WorktreeNotRead {  // bare, or beyond the examined ones
  bool operator==(const WorktreeNotRead&) const = default;
};
struct WorktreeFailed {
  std::string message;
  bool operator==(const WorktreeFailed&) const = default;
};
using WorktreeState =
    std::variant<WorktreeCurrent, WorktreeRead, WorktreeNeedsTrust, WorktreeFolderMissing,
                 WorktreeNotLocal, WorktreeNotRead, WorktreeFailed>;

struct WorktreeEntry {
  git::Worktree worktree;
  WorktreeState state;
};

// The Control Center's record of one repository. Each field keeps its own
// success or error.
struct DashboardData {
  Result<std::vector<WorktreeEntry>> worktrees;
  Result<std::vector<git::DiffStat>> unstaged;
  Result<std::vector<git::DiffStat>> staged;
  Result<std::vector<git::Commit>> commits;
  Result<std::vector<git::Branch>> branches;
  std::filesystem::path root;  // the key tying the record to a repository
  Result<git::CommitActivity> activity;
  std::chrono::steady_clock::time_point loaded_at{};
};
struct NewWorktree {
  std::filesystem::path folder;
  std::string branch;
};
struct FolderBranch {
  std::filesystem::path folder;
  std::optional<std::string> branch;
};

struct DiffView {
  std::string path;
  DiffMode mode = DiffMode::WorkingTree;
  std::optional<Result<DiffText>> diff;  // none while loading
  std::size_t top = 0;                   // first line shown
};

struct HistoryView {
  std::optional<GitHistory> history;  // none while loading
  std::optional<std::string> commit_asked;
  std::optional<Result<CommitDetails>> commit;
};

struct GitPanelState {
  std::optional<GitSnapshot> snapshot;
  // The folder the stored snapshot was read for.
  std::optional<std::filesystem::path> shown_folder;
  std::optional<Result<std::vector<git::RecentCommit>>> recent;
  std::optional<Result<std::vector<git::Branch>>> branches;
  // Roots the user trusted; in memory only, for this run.
  std::vector<std::filesystem::path> trusted_roots;
  ui::TextEditorContent commit_message;
  std::string new_branch_name;
  std::optional<DiffView> diff;
  std::optional<HistoryView> history;
  std::optional<std::string> switch_branch;  // set: the switch confirmation is open
  bool job_busy = false;
  bool committing = false;
  bool creating_branch = false;
  bool show_remote_branches = false;
  // The folder of the refresh in flight; doubles as its key.
  std::optional<std::filesystem::path> pending_request;
  std::uint64_t next_sequence = 1;
  std::uint64_t applied_sequence = 0;  // of the snapshot shown
  std::optional<Result<std::string>> last_result;
};

// The root of a Ready snapshot, none otherwise.
inline const std::filesystem::path* ready_root(const GitPanelState& git) {
  if (!git.snapshot) return nullptr;
  if (const auto* ready = std::get_if<GitReady>(&*git.snapshot)) return &ready->root;
  return nullptr;
}
inline const GitReady* ready_snapshot(const GitPanelState& git) {
  return git.snapshot ? std::get_if<GitReady>(&*git.snapshot) : nullptr;
}

struct GitDashboardState {
  std::optional<DashboardData> data;
  // The panel's status when the last load started: an unchanged status
  // lets a young record stand.
  std::optional<git::GitStatus> status;
  bool busy = false;
  bool refresh_pending = false;
};

struct RemoveWorktreeDialog {
  std::filesystem::path root;
  std::filesystem::path folder;
  std::optional<std::string> branch;
};

struct GitSlice {
  GitPanelState git;
  GitDashboardState git_dashboard;
  std::optional<RemoveWorktreeDialog> remove_worktree_dialog;
};

}  // namespace brisklane::app
