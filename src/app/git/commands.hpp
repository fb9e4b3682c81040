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
Task toggle_git_panel(App& app, const Command& c);
Task git_dashboard(App& app, const Command& c);
Task remove_worktree(App& app, const Command& c);
Task git_commit(App& app, const Command& c);
Task git_stage_all(App& app, const Command& c);
Task git_unstage_all(App& app, const Command& c);
Task git_trust(App& app, const Command& c);
Task git_toggle_remote(App& app, const Command& c);
Task worktree_terminal(App& app, const Command& c);
Task git_refresh(App& app, const Command& c);
Task git_history(App& app, const Command& c);
}  // namespace run

}  // namespace brisklane::app
