#pragma once
// The agents' commands: the AI Workspace panel, starting agents,
// Mission Control and going to an agent's terminal.

#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

namespace enabled {
bool agent_installed(const App& app, const Command& c);
bool worktree_agent_possible(const App& app, const Command& c);
}  // namespace enabled

namespace run {
Task toggle_ai_panel(AgentsSlice& self, const App& app, const Command& c);
Task ai_refresh(AgentsSlice& self, const App& app, const Command& c);
Task start_agent(AgentsSlice& self, const App& app, const Command& c);
Task mission_control(AgentsSlice& self, const App& app, const Command& c);
Task go_to_terminal(AgentsSlice& self, const App& app, const Command& c);
Task agent_worktree(AgentsSlice& self, const App& app, const Command& c);
}  // namespace run

namespace labels {
std::string start_agent_label(const App& app, const Command& c);
std::string go_to_terminal_label(const App& app, const Command& c);
}  // namespace labels

}  // namespace brisklane::app
