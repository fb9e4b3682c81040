#pragma once
// The git panel's and the Git Control Center's work: starting the jobs and
// applying their results.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// Git and worktrees. Each changes only the git record; a notice or another
// slice's change is asked for.

// `panel_shown`: the side panel shows git once this update ends (asked in
// the same handler), so the refresh reads what only the panel shows.
Task refresh_git_panel(GitSlice& self, const App& app, bool force, bool panel_shown = false);
// Starts a refresh of `folder`, replacing any request in flight.
Task start_git_panel_job(GitSlice& self, const App& app, std::filesystem::path folder,
                         std::optional<std::filesystem::path> known_root, bool panel_shown = false);
// Applies a refresh unless it no longer fits the work folder or is older
// than the snapshot shown for that folder.
Task apply_git_panel_refresh(GitSlice& self, const App& app, GitPanelRefresh& refresh);
// Starts one change in the ready repository; nothing while one runs.
Task git_job_task(GitSlice& self, const App& app, GitChange change);
Task apply_git_change(GitSlice& self, const App& app, Result<std::string>& result);

// Starts the Control Center's loader unless the page is closed, one runs
// (a forced request then waits), the repository is not ready, or the stored
// record is of the same root, younger than 10 s and read at the same status.
Task refresh_git_dashboard(GitSlice& self, const App& app, bool force);
Task apply_git_dashboard(GitSlice& self, const App& app, DashboardData& data);
// The stored record when it belongs to the ready repository shown, else none.
const DashboardData* shown_dashboard(const App& app);

// A commit needs a message, staged files, no conflict and no change running.
bool can_commit(const App& app);
Task git_commit(GitSlice& self, const App& app);
Task git_stage_all(GitSlice& self, const App& app);
Task git_unstage_all(GitSlice& self, const App& app);
Task git_trust_repository(GitSlice& self, const App& app);
Task git_history(GitSlice& self, const App& app);
Task show_diff(GitSlice& self, const App& app, std::string path, DiffMode mode);
Task show_commit(GitSlice& self, const App& app, std::string hash);
// The viewer message for a changed file, or the notice refusing it.
Task open_changed_file(const App& app, const std::string& path);

void git_toggle_remote_branches(GitSlice& self);

// The folder of every terminal pane that has one.
std::vector<std::filesystem::path> terminal_folders(const App& app);

// The removal request for a listed worktree that may be removed: not the
// main one nor the one shown, not bare or locked, read, and holding no
// terminal of this window.
std::optional<RemoveWorktreeDialog> remove_worktree_dialog_for(const App& app,
                                                               std::uint64_t worktree_key);
void remove_worktree_request(GitSlice& self, const App& app, std::uint64_t worktree_key);
Task confirm_remove_worktree(GitSlice& self, const App& app);

std::optional<std::filesystem::path> worktree_terminal_folder(const App& app,
                                                              std::uint64_t worktree_key);

}  // namespace brisklane::app
