#include "app/agents/actions.hpp"

namespace brisklane::app {

Task start_agent(App&, AgentKind, bool) {
  return Task::none();
}

Task toggle_mission_control(App&) {
  return Task::none();
}

void go_to_terminal(App&, std::uint64_t) {}

Task open_worktree_dialog(App&) {
  return Task::none();
}

Task find_agents_task(App&) {
  return Task::none();
}

}  // namespace brisklane::app
