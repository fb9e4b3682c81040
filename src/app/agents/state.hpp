#pragma once
// Agent tools, the AI Workspace panel, Mission Control and the new-worktree
// dialog. The records are the least the workspace reads until the agent
// subsystem is built.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "agents/scan.hpp"
#include "app/agent_kind.hpp"
#include "git/head.hpp"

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

// An agent pane that was closed, for Mission Control's "recently ended".
struct EndedAgent {
  enum class End : std::uint8_t { ClosedRunning, Exited, ExitedWithoutCode, StartFailed };
  std::string label;  // the folder's last component; empty for a remote pane
  End end = End::ClosedRunning;
  std::int32_t exit_code = 0;  // with Exited
  std::chrono::steady_clock::time_point ended_at;
  std::optional<std::chrono::nanoseconds> run_time;
  AgentKind kind = AgentKind::Claude;
};
inline constexpr std::size_t kRecentlyEndedLimit = 12;

// The git head last read for an agent's folder; none outside a repository.
struct FolderHead {
  std::filesystem::path folder;
  std::optional<git::HeadInfo> head;
};

// The CPU readings of an agent pane's process tree, one per sample, oldest
// first; a new process starts it afresh.
struct PaneHistory {
  std::uint32_t pid = 0;
  std::deque<float> readings;
};
inline constexpr std::size_t kPaneHistoryLimit = 60;

struct AgentState {
  std::vector<AgentInstall> installs;
  std::optional<ProjectContext> project;
  std::optional<std::filesystem::path> last_scanned_folder;
  // Each distinct agent folder with its head, replaced by every branch read.
  std::vector<FolderHead> folder_heads;
  std::unordered_map<std::uint64_t, PaneHistory> cpu_histories;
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
  // The card chosen with the keyboard; kept while the page is closed and
  // checked again when it opens.
  std::optional<std::uint64_t> mission_selection;
  std::uint64_t mission_tick = 0;
  // Newest first, at most kRecentlyEndedLimit.
  std::deque<EndedAgent> recently_ended;
  std::optional<WorktreeDialog> worktree_dialog;
};

}  // namespace brisklane::app
