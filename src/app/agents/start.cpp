/*
 * Fills the install list, Claude first, then returns the job that probes both tools.
 */
#include "app/agents/start.hpp"

#include "app/agents/actions.hpp"

namespace brisklane::app {

Task start_agents(AgentsSlice& self) {
  self.agents.installs = {AgentInstall{AgentKind::Claude}, AgentInstall{AgentKind::Codex}};
  return find_agents_task();
}

}  // namespace brisklane::app
