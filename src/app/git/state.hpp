#pragma once
// The git side panel, its overlays and the Git Control Center page. The
// records are the least the workspace reads until the git views are built.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/text_editor.hpp"
#include "base/result.hpp"

namespace brisklane::app {

using base::Result;

// Which side of a file a diff shows. An untracked file has no index entry,
// so its diff is asked for differently from a tracked one.
enum class DiffMode : std::uint8_t { WorkingTree, Staged, Untracked };

struct GitSnapshot {
  std::filesystem::path folder;
  std::optional<std::filesystem::path> root;
};
struct DiffText {
  std::string text;
};
struct GitHistory {
  std::filesystem::path root;
  Result<std::string> history;
};
struct CommitDetails {
  std::string text;
};
struct GitDashboard {
  std::optional<std::filesystem::path> root;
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
};

struct HistoryView {
  std::optional<GitHistory> history;  // none while loading
  std::optional<std::string> commit_asked;
  std::optional<Result<CommitDetails>> commit;
};

struct GitPanelState {
  std::optional<GitSnapshot> snapshot;
  TextEditor commit_message;
  std::string new_branch_name;
  std::optional<DiffView> diff;
  std::optional<HistoryView> history;
  std::optional<std::string> switch_branch;  // set: the switch confirmation is open
  bool job_busy = false;
  // The folder of the refresh in flight; doubles as its key.
  std::optional<std::filesystem::path> pending_request;
  std::optional<std::string> last_result;
};

struct GitDashboardState {
  std::optional<GitDashboard> data;
  bool open = false;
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
