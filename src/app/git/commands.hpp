#pragma once
// The git panel's and the Git Control Center's commands.

#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

namespace enabled {
bool worktree_known(const App& app, const Command& c);
bool staged_changes(const App& app, const Command& c);
bool commit_ready(const App& app, const Command& c);
bool unstaged_changes(const App& app, const Command& c);
bool git_paused(const App& app, const Command& c);
bool git_ready(const App& app, const Command& c);
}  // namespace enabled

namespace run {
Task toggle_git_panel(GitSlice& self, const App& app, const Command& c);
Task git_dashboard(GitSlice& self, const App& app, const Command& c);
Task remove_worktree(GitSlice& self, const App& app, const Command& c);
Task git_commit(GitSlice& self, const App& app, const Command& c);
Task git_stage_all(GitSlice& self, const App& app, const Command& c);
Task git_unstage_all(GitSlice& self, const App& app, const Command& c);
Task git_trust(GitSlice& self, const App& app, const Command& c);
Task git_toggle_remote(GitSlice& self, const App& app, const Command& c);
Task worktree_terminal(GitSlice& self, const App& app, const Command& c);
Task git_refresh(GitSlice& self, const App& app, const Command& c);
Task git_history(GitSlice& self, const App& app, const Command& c);
}  // namespace run

}  // namespace brisklane::app
