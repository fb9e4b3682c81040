#pragma once
// The git slice's background jobs. Each takes its inputs by value, runs git
// on the job's own thread and returns one value; none reads `App`.

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/git/state.hpp"

namespace brisklane::app {

inline constexpr std::uint32_t kRecentCommitCount = 15;
inline constexpr std::uint32_t kHistoryCommitCount = 300;
inline constexpr std::uint32_t kActivityDays = 30;
inline constexpr std::uint32_t kDashboardCommitCount = 8;
// Only the first worktrees of the list are read; the rest are NotRead.
inline constexpr std::size_t kWorktreesRead = 12;
inline constexpr std::string_view kReaderFailed = "reading it failed unexpectedly";

// Finds the folder's repository, probes it unless trusted, reads its status
// and, when the panel is visible, its recent commits and branches.
GitPanelRefresh git_panel_job(GitPanelRequest request);

struct GitStage {
  std::vector<std::string> paths;
};
struct GitUnstage {
  std::vector<std::string> paths;
};
struct GitCommit {
  std::string message;
};
struct GitSwitch {
  std::string branch;
};
struct GitTrack {
  std::string remote_branch;
};
struct GitCreate {
  std::string name;
};
using GitChange = std::variant<GitStage, GitUnstage, GitCommit, GitSwitch, GitTrack, GitCreate>;

struct GitChangeRequest {
  GitChange change;
  std::filesystem::path root;
  bool has_commits = false;
};

// One change; the text the panel shows, or git's error text.
Result<std::string> git_change_job(GitChangeRequest request);

Result<DiffText> diff_file_job(std::filesystem::path root, std::string path, DiffMode mode);
Result<DiffText> show_commit_job(std::filesystem::path root, std::string id);
GitHistory history_job(std::filesystem::path root);
// The Control Center's record: every worktree examined on a thread of its
// own, then line counts, activity, the latest commits and the branches.
// Throws only when a reader thread cannot be created.
DashboardData dashboard_job(std::filesystem::path root,
                            std::vector<std::filesystem::path> trusted_roots);
// One worktree at `position` of the list; never fails as a whole.
WorktreeState worktree_status_reader(std::string_view root_text,
                                     const std::vector<std::filesystem::path>& trusted_roots,
                                     const git::Worktree& worktree, std::size_t position);

// None on success, else git's error text.
std::optional<std::string> remove_worktree_job(std::filesystem::path root,
                                               std::filesystem::path folder);

}  // namespace brisklane::app
