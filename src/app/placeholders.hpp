#pragma once
// Least forms of records that later subsystems own. Each is replaced by the
// real type when its subsystem lands; until then they carry only what the
// application core reads or initialises.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/result.hpp"
#include "terminal/events.hpp"
#include "terminal/shell.hpp"
#include "terminal/ssh.hpp"

namespace brisklane::app {

using terminal::ProgramKind;
using terminal::SessionEvent;
using terminal::ShellProfile;
using terminal::SshHost;

// Placeholder until the agent subsystem lands.
enum class AgentKind : std::uint8_t { Claude = 0, Codex = 1, None = 2 };

}  // namespace brisklane::app

// The pane record, its state and the widget's actions; after `AgentKind`,
// which the pane record uses.
#include "app/terminal_pane.hpp"  // IWYU pragma: export

namespace brisklane::app {

// Placeholder until the toolkit's multi-line text editor lands.
struct TextEditorAction {
  std::string insert;
};
// Placeholder until the toolkit's multi-line text editor lands.
struct TextEditor {
  std::string text;
};

// Placeholder until the explorer's folder listing lands.
struct FolderListing {
  std::vector<std::filesystem::path> entries;
};
// Placeholder until the explorer's scroll viewport record lands.
struct ScrollViewport {
  float offset_y = 0;
  float viewport_height = 0;
  float content_height = 0;
};
// Placeholder until the explorer tree lands.
struct ExplorerTree {
  std::filesystem::path root;
  bool show_hidden = false;
};
// Placeholder until the explorer's go-to-folder dialog lands.
struct GoToFolder {
  std::string text;
  std::optional<std::string> error;
};

// Placeholder until the agent lookup lands.
struct AgentInstall {
  enum class Found : std::uint8_t { NotProbed, WithVersion, WithoutVersion, Missing };
  AgentKind kind = AgentKind::Claude;
  Found found = Found::NotProbed;
  std::optional<std::filesystem::path> path;
  std::optional<std::string> version;
};
// Placeholder until the project configuration scan lands.
struct ProjectContext {
  std::filesystem::path folder;
};
// Placeholder until the prompt library lands.
struct PromptTemplate {
  std::string id;
  std::string name;
  std::string description;
  std::string body;
};
// Placeholder until the prompt library lands.
struct PromptLibrary {
  std::vector<PromptTemplate> templates;
  std::vector<std::string> skipped;
};
// Placeholder until the prompt studio lands.
struct PromptStudio {
  bool docked = false;
  bool focused = false;
  std::optional<PromptLibrary> library;
  std::optional<std::size_t> selected;
};

// Placeholder until the git subsystem's snapshot lands.
struct GitSnapshot {
  std::filesystem::path folder;
  std::optional<std::filesystem::path> root;
};
// Placeholder until the git subsystem's diff text lands.
struct DiffText {
  std::string text;
};
// Placeholder until the git subsystem's history lands.
struct GitHistory {
  std::filesystem::path root;
  Result<std::string> history;
};
// Placeholder until the git subsystem's commit details land.
struct CommitDetails {
  std::string text;
};
// Placeholder until the Git Control Center snapshot lands.
struct GitDashboard {
  std::optional<std::filesystem::path> root;
};
// Placeholder until the git worktree records land.
struct NewWorktree {
  std::filesystem::path folder;
  std::string branch;
};
// Placeholder until the pane-branch read lands.
struct FolderBranch {
  std::filesystem::path folder;
  std::optional<std::string> branch;
};

// Placeholder until the viewer's messages land.
struct ViewerMessage {
  std::filesystem::path path;
};
// Placeholder until the viewer's open-file record lands.
struct ViewerFile {
  std::filesystem::path path;
};

// What a close request ends: the program, the panes of one tab (the list
// may be empty), or one pane.
struct CloseTarget {
  struct Quit {
    friend bool operator==(const Quit&, const Quit&) = default;
  };
  struct Tab {
    std::vector<std::uint64_t> panes;
    friend bool operator==(const Tab&, const Tab&) = default;
  };
  struct Pane {
    std::uint64_t id = 0;
    friend bool operator==(const Pane&, const Pane&) = default;
  };
  std::variant<Quit, Tab, Pane> target;
  friend bool operator==(const CloseTarget&, const CloseTarget&) = default;
};

// Placeholder until the system monitor lands.
struct SystemSample {
  float cpu_percent = 0;
};
// Placeholder until the Docker wrapper lands.
struct Container {
  std::string id;
  std::string name;
  std::string image;
  std::string state;
  std::string status;
  std::string ports;
};
// Placeholder until the Docker wrapper lands.
struct ContainerListing {
  Result<std::vector<Container>> containers;
  bool requested = false;
};
// Placeholder until the Docker wrapper lands.
struct ContainerAction {
  std::string text;
  std::optional<std::string> error;
};

// Placeholder until the compare page lands.
struct WorktreeChoice {
  std::optional<std::filesystem::path> folder;
};
// Placeholder until the compare page lands.
struct CompareResult {
  std::uint64_t generation = 0;
};
// Placeholder until the compare page lands.
struct FileComparison {
  std::filesystem::path a;
  std::filesystem::path b;
  std::string file;
};

// Placeholder until Mission Control lands.
struct MissionControl {};

// What the last find-bar search gave.
enum class FindOutcome : std::uint8_t {
  NoSearch,  // empty query, no focused pane or no session
  Found,
  NotFound,
};

// The terminal find bar while it is open. Every edit of the query bumps the
// generation and clears `searched`; the first search sets it.
struct FindBar {
  std::string query;
  std::uint64_t generation = 0;
  bool searched = false;
  bool found = false;  // outcome == Found
  FindOutcome outcome = FindOutcome::NoSearch;
};

}  // namespace brisklane::app
