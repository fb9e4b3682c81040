#pragma once
// The git panel's and the Git Control Center's work: starting the jobs and
// applying their results.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/git/jobs.hpp"
#include "app/message.hpp"

namespace brisklane::app {

inline constexpr std::string_view kGitPanelJob = "git-panel";
inline constexpr std::string_view kGitChangeJob = "git-change";
inline constexpr std::string_view kGitDashboardJob = "git-dashboard";
inline constexpr std::string_view kGitDiffJob = "git-diff";
inline constexpr std::string_view kGitHistoryJob = "git-history";
inline constexpr std::string_view kGitCommitJob = "git-commit-view";
inline constexpr std::string_view kGitWorktreeRemoveJob = "git-worktree-remove";
inline constexpr std::string_view kGitLogTarget = "brisklane::app::git";

// Git and worktrees.
Task refresh_git_panel(App& app, bool force);
// Starts a refresh of `folder`, replacing any request in flight.
Task start_git_panel_job(App& app, std::filesystem::path folder,
                         std::optional<std::filesystem::path> known_root);
// Applies a refresh unless it no longer fits the work folder or is older
// than the snapshot shown for that folder.
Task apply_git_panel_refresh(App& app, GitPanelRefresh& refresh);
// Starts one change in the ready repository; nothing while one runs.
Task git_job_task(App& app, GitChange change);
Task apply_git_change(App& app, Result<std::string>& result);

Task refresh_git_dashboard(App& app, bool force);

// A commit needs a message, staged files, no conflict and no change running.
bool can_commit(const App& app);
Task git_commit(App& app);
Task git_stage_all(App& app);
Task git_unstage_all(App& app);
Task git_trust_repository(App& app);
Task git_history(App& app);
Task show_diff(App& app, std::string path, DiffMode mode);
Task show_commit(App& app, std::string hash);
// The viewer message for a changed file, or the notice refusing it.
Task open_changed_file(App& app, const std::string& path);

void git_toggle_remote_branches(App& app);

void remove_worktree_request(App& app, std::uint64_t worktree_key);

std::optional<std::filesystem::path> worktree_terminal_folder(const App& app,
                                                              std::uint64_t worktree_key);

}  // namespace brisklane::app
