#pragma once
// The state a Mission Control card shows for an agent pane, with its label,
// tooltip and place in the display order.

#include <cstdint>
#include <string_view>

namespace brisklane::agents {

enum class AgentState : std::uint8_t {
  NeedsYou = 0,
  Failed = 1,
  Bell = 2,
  Working = 3,
  Done = 4,
  Idle = 5,
  Running = 6,
  Starting = 7,
  Exited = 8,
};

std::string_view agent_state_label(AgentState s);
std::string_view agent_state_tooltip(AgentState s);
// Display order: NeedsYou, Failed, Bell, Done, Working, Running, Idle,
// Starting, Exited.
int agent_state_rank(AgentState s);
// Counted in the page header's "needs you".
bool agent_state_needs_user(AgentState s);

}  // namespace brisklane::agents
