#pragma once
// Agent tools, the AI Workspace panel, Mission Control and the new-worktree
// dialog. The records are the least the workspace reads until the agent
// subsystem is built.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/agent_kind.hpp"

namespace brisklane::app {

struct AgentInstall {
  enum class Found : std::uint8_t { NotProbed, WithVersion, WithoutVersion, Missing };
  AgentKind kind = AgentKind::Claude;
  Found found = Found::NotProbed;
  std::optional<std::filesystem::path> path;
  std::optional<std::string> version;
};
struct ProjectContext {
  std::filesystem::path folder;
};
struct MissionControl {};

struct AgentState {
  std::vector<AgentInstall> installs;
  std::optional<ProjectContext> project;
  std::optional<std::filesystem::path> last_scanned_folder;
  std::map<std::uint64_t, std::string> pane_branches;
  std::map<std::filesystem::path, std::string> folder_branches;
  bool branch_read_busy = false;
};

struct WorktreeDialog {
  AgentKind agent = AgentKind::Claude;
  std::string branch;
  std::optional<std::string> error;
  bool busy = false;
};

struct AgentsSlice {
  AgentState agents;
  std::optional<MissionControl> mission;
  bool mission_open = false;
  std::uint64_t mission_tick = 0;
  std::optional<WorktreeDialog> worktree_dialog;
};

}  // namespace brisklane::app
