#pragma once
// The agents' actions: looking the tools up, starting agents, Mission
// Control and the new-worktree dialog.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"
#include "base/result.hpp"

namespace brisklane::app {

inline constexpr std::string_view kFindAgentsJob = "find-agents";
inline constexpr std::string_view kScanProjectJob = "scan-project";

// Starts the kind's agent in the work folder's project root (the folder
// itself outside a repository).
Task start_agent(const App& app, AgentKind agent, bool split);

// The shell profile that runs the kind's tool: none when the tool was not
// found, the refusal when its launch command is refused.
std::optional<base::Result<ShellProfile>> agent_profile(const App& app, AgentKind agent);

// Asks for a pane running the kind's tool in `folder`: a new tab, or a split
// to the right of the focused pane. Nothing when the tool was not found; a
// refused launch command becomes the notice.
Task new_agent_tab(const App& app, AgentKind agent, std::filesystem::path folder, bool split);

// Opening starts every CPU history afresh, redraws the agent panes and
// keeps the selection on a card that still exists.
Task toggle_mission_control(AgentsSlice& self, const App& app);

// Closes the pages and goes to the pane, which becomes the selected card;
// nothing when the pane is gone.
Task go_to_terminal(AgentsSlice& self, const App& app, std::uint64_t pane_id);

// Opens the new-agent-worktree dialog for the ready repository with the
// first agent found and a free branch name (worktree_dialog.cpp).
Task open_worktree_dialog(AgentsSlice& self, const App& app);

// Looks up and probes both tools on a job thread; answers AgentsProbed.
Task find_agents_task();

// Scans `folder`'s agent configuration on a job thread; answers
// ProjectContextScanned.
Task scan_project_task(std::filesystem::path folder);

}  // namespace brisklane::app
