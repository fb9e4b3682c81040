/*
 * Maps an AgentState to fixed wording, a sort position and a yes/no answer. The functions keep no
 * state and do not call each other, and the views they return point at string literals, so they
 * stay valid for the whole run.
 */
#include "agents/agent_state.hpp"

namespace brisklane::agents {
namespace {
constexpr std::string_view kReported =
    "Reported by the agent itself (terminal program status, OSC 7501).";
}  // namespace

std::string_view agent_state_label(AgentState s) {
  switch (s) {
    case AgentState::NeedsYou:
      return "Needs you";
    case AgentState::Failed:
      return "Failed";
    case AgentState::Bell:
      return "Bell";
    case AgentState::Working:
      return "Working";
    case AgentState::Done:
      return "Done";
    case AgentState::Idle:
      return "Idle";
    case AgentState::Running:
      return "Running";
    case AgentState::Starting:
      return "Starting";
    case AgentState::Exited:
      return "Exited";
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when a new state has no label.
  return "";
}

std::string_view agent_state_tooltip(AgentState s) {
  switch (s) {
    case AgentState::Failed:
      return "Reported by the agent, or its process failed / exited with an error code.";
    case AgentState::Bell:
      return "The terminal bell rang while you were not looking.";
    case AgentState::Running:
      return "The process is running. The agent reports no status, so Brisklane does not guess "
             "what "
             "it is doing.";
    case AgentState::Starting:
      return "The terminal is starting.";
    case AgentState::Exited:
      return "The process ended with exit code 0.";
    // NeedsYou, Working, Done and Idle end here, as would a newly added state.
    default:
      return kReported;
  }
}

int agent_state_rank(AgentState s) {
  // Indexed by enumerator value, so the order must follow the enum: Working (3) gives 4 and Done
  // (4) gives 3, putting Done first.
  static constexpr int kRanks[] = {0, 1, 2, 4, 3, 6, 5, 7, 8};
  return kRanks[static_cast<std::size_t>(s)];
}

bool agent_state_needs_user(AgentState s) {
  // These four states hold ranks 0 to 3, ahead of the others.
  return s == AgentState::NeedsYou || s == AgentState::Failed || s == AgentState::Bell ||
         s == AgentState::Done;
}

}  // namespace brisklane::agents
