#pragma once
// The agents' commands: starting agents, Mission Control, the new-worktree dialog. Each waits for the agent subsystem and starts nothing yet.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

Task start_agent(App& app, AgentKind agent, bool split);

Task toggle_mission_control(App& app);

void go_to_terminal(App& app, std::uint64_t pane_id);

Task open_worktree_dialog(App& app);

Task find_agents_task(App& app);

}  // namespace brisklane::app
