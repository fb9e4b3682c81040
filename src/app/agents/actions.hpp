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

namespace brisklane::app {

inline constexpr std::string_view kFindAgentsJob = "find-agents";
inline constexpr std::string_view kScanProjectJob = "scan-project";

// Starts the kind's agent in the work folder's project root (the folder
// itself outside a repository).
Task start_agent(App& app, AgentKind agent, bool split);

// Opens a pane running the kind's tool in `folder`: a new tab, or a split to
// the right of the focused pane. Nothing when the tool was not found; a
// refused launch command becomes the notice.
Task new_agent_tab(App& app, AgentKind agent, std::filesystem::path folder, bool split);

Task toggle_mission_control(App& app);

Task go_to_terminal(App& app, std::uint64_t pane_id);

// Opens the new-agent-worktree dialog for the ready repository with the
// first agent found and a free branch name (worktree_dialog.cpp).
Task open_worktree_dialog(App& app);

// Looks up and probes both tools on a job thread; answers AgentsProbed.
Task find_agents_task(App& app);

// Scans `folder`'s agent configuration on a job thread; answers
// ProjectContextScanned.
Task scan_project_task(std::filesystem::path folder);

}  // namespace brisklane::app
