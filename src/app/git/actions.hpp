#pragma once
// The git panel's and the Git Control Center's work. Each waits for the git views and starts nothing yet.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Git and worktrees.
Task refresh_git_panel(App& app, bool force);

Task refresh_git_dashboard(App& app, bool force);

Task git_commit(App& app);

Task git_stage_all(App& app);

Task git_unstage_all(App& app);

Task git_trust_repository(App& app);

Task git_history(App& app);

void git_toggle_remote_branches(App& app);

void remove_worktree_request(App& app, std::uint64_t worktree_key);

std::optional<std::filesystem::path> worktree_terminal_folder(const App& app,
                                                              std::uint64_t worktree_key);

}  // namespace brisklane::app
