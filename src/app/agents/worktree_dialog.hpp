#pragma once
// The new-agent-worktree dialog: its default branch names, the jobs it
// starts and its view.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

inline constexpr std::string_view kWorktreeBranchesJob = "worktree-branches";

// "agent/claude-N" (or codex) with the smallest N >= 1 not in `taken`.
std::string default_agent_branch(AgentKind agent, const std::vector<std::string>& taken);
// Whether the text, trimmed, has the form of such a name.
bool is_default_agent_branch(std::string_view text);
// The branch names known without asking git: the Control Center's list when
// it was read, else the panel's, else none.
std::vector<std::string> worktree_names(const App& app);

// Reads the repository's branch names; answers WorktreeBranchesLoaded.
Task branch_names_task(std::filesystem::path root);
// Adds a worktree on a new branch; answers WorktreeCreated.
Task add_worktree_task(std::filesystem::path root, std::filesystem::path folder,
                       std::string branch);

// The dialog's layer; only while it is open.
View new_worktree_overlay(const App& app);

}  // namespace brisklane::app
