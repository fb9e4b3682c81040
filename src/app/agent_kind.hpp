#pragma once
// Which agent tool a pane runs, if any.

#include <cstdint>
#include <string_view>

namespace brisklane::app {

enum class AgentKind : std::uint8_t { Claude = 0, Codex = 1, None = 2 };

// "Claude Code" or "Codex" for an agent byte (0 claude, 1 codex).
constexpr std::string_view agent_display_name(std::uint8_t agent) {
  return agent == 1 ? "Codex" : "Claude Code";
}

}  // namespace brisklane::app
