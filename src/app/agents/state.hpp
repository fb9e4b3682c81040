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

#include "agents/scan.hpp"
#include "app/agent_kind.hpp"

namespace brisklane::app {

// One agent tool as last looked up. NotProbed reads "looking" until the
// lookup answers.
struct AgentInstall {
  enum class Found : std::uint8_t { NotProbed, WithVersion, WithoutVersion, Missing };
  AgentKind kind = AgentKind::Claude;
  Found found = Found::NotProbed;
  std::optional<std::filesystem::path> path;
  std::optional<std::string> version;
  // Why the version is unknown (WithoutVersion).
  std::optional<std::string> version_error;
};
// The agent configuration of the project a folder belongs to.
struct ProjectContext {
  std::filesystem::path folder;  // the folder asked about
  std::filesystem::path root;    // its repository root, else the folder
  std::vector<agents::AgentFile> entries;
  bool is_repository = false;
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
  std::filesystem::path repo_root;
  std::string branch;
  std::vector<std::string> branch_names;  // the repository's, to propose a free name
  std::optional<std::string> error;
  AgentKind agent = AgentKind::Claude;
  bool creating = false;
};

struct AgentsSlice {
  AgentState agents;
  std::optional<MissionControl> mission;
  bool mission_open = false;
  // The card chosen with the keyboard; kept while the page is closed and
  // checked again when it opens.
  std::optional<std::uint64_t> mission_selection;
  std::uint64_t mission_tick = 0;
  std::optional<WorktreeDialog> worktree_dialog;
};

}  // namespace brisklane::app
