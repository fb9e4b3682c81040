#pragma once
// The one record that holds the whole state of the workspace. Built by boot,
// changed only by update, read by the view, the title and the subscriptions;
// it lives on the main thread and nothing else touches it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/command.hpp"
#include "app/keymap.hpp"
#include "app/menus.hpp"
#include "app/message.hpp"
#include "app/palette.hpp"
#include "app/pane_grid.hpp"
#include "app/placeholders.hpp"
#include "app/theme.hpp"
#include "settings/settings.hpp"

namespace brisklane::terminal {
class TerminalSession;
}

namespace brisklane::app {

inline constexpr std::string_view kProductName = "Brisklane";

// One workspace tab: its split layout and the pane id of its focused pane
// (0 names no pane: pane ids start at 1).
struct Tab {
  PaneGrid panes;
  std::uint64_t focused = 0;
};

enum class SidePanel : std::uint8_t { Explorer, AiWorkspace, Git, Monitor };

// Closed, open on a menu, or open on a menu with one of its items hovered.
struct MenuBar {
  std::optional<std::size_t> open_menu;
  std::optional<std::size_t> hovered_item;  // only while a menu is open
  bool is_open() const { return open_menu.has_value(); }
};

struct PendingPaste {
  std::uint64_t pane_id = 0;
  std::string text;
};

struct PendingClose {
  CloseTarget target;
  std::vector<std::string> running;
};

struct PendingTestCommand {
  std::uint64_t pane_id = 0;
  std::string command;
};

// Sub-records of later subsystems, each in its empty or closed state at boot.

struct ViewerState {
  std::vector<ViewerFile> files;
  std::optional<std::size_t> active;
  bool shown = false;
  bool focused = false;
};

struct MonitorState {
  std::optional<SystemSample> last_sample;
  bool sample_busy = false;
};

struct DockerState {
  std::vector<Container> containers;
  bool listing_busy = false;
  bool action_busy = false;
};

struct DiffView {
  std::string path;
  DiffMode mode = DiffMode::WorkingTree;
  std::optional<Result<DiffText>> diff;  // none while loading
};

struct HistoryView {
  std::optional<GitHistory> history;  // none while loading
  std::optional<std::string> commit_asked;
  std::optional<Result<CommitDetails>> commit;
};

struct GitPanelState {
  std::optional<GitSnapshot> snapshot;
  TextEditor commit_message;
  std::string new_branch_name;
  std::optional<DiffView> diff;
  std::optional<HistoryView> history;
  std::optional<std::string> switch_branch;  // set: the switch confirmation is open
  bool job_busy = false;
  // The folder of the refresh in flight; doubles as its key.
  std::optional<std::filesystem::path> pending_request;
  std::optional<std::string> last_result;
};

struct GitDashboardState {
  std::optional<GitDashboard> data;
  bool open = false;
  bool busy = false;
  bool refresh_pending = false;
};

struct AgentState {
  std::vector<AgentInstall> installs;
  std::optional<ProjectContext> project;
  std::optional<std::filesystem::path> last_scanned_folder;
  std::map<std::uint64_t, std::string> pane_branches;
  std::map<std::filesystem::path, std::string> folder_branches;
  bool branch_read_busy = false;
};

struct CompareState {
  bool open = false;
  bool busy = false;
  std::uint64_t generation = 0;
  std::optional<CompareResult> result;
  TextEditor prompt;
};

struct WorktreeDialog {
  AgentKind agent = AgentKind::Claude;
  std::string branch;
  std::optional<std::string> error;
  bool busy = false;
};

struct RemoveWorktreeDialog {
  std::filesystem::path root;
  std::filesystem::path folder;
  std::optional<std::string> branch;
};

struct App {
  // Terminals and layout.
  std::vector<Tab> tabs;
  std::size_t active_tab = 0;
  std::map<std::uint64_t, TerminalPane> terminals;
  std::uint64_t next_pane_id = 1;
  std::vector<ShellProfile> shells;
  std::vector<SshHost> ssh_hosts;
  std::optional<std::filesystem::path> ssh_program;
  std::optional<std::filesystem::path> docker_program;
  std::filesystem::path start_folder = ".";
  std::size_t seen_active_tab = 0;
  std::size_t seen_tab_count = 0;

  // Appearance and metrics.
  TerminalColors terminal_palette{};
  float font_size = 14.0f;
  float cell_width = 8.4f;
  float line_height = 19.0f;

  // Settings and files.
  settings::Settings settings;
  std::vector<std::string> settings_problems;
  std::optional<std::filesystem::path> settings_path;
  bool settings_mtime_known = false;
  std::filesystem::file_time_type settings_mtime{};
  KeyMap key_map;
  std::optional<std::string> last_session_text;
  std::optional<std::string> last_session_error;
  std::optional<std::filesystem::file_time_type> ssh_config_mtime;

  // Window, panels and overlays.
  bool window_focused = true;
  std::optional<SidePanel> side_panel;
  bool explorer_follows_terminal = true;
  bool explorer_focused = false;
  std::optional<std::filesystem::path> explorer_followed_folder;
  bool file_hover = false;
  bool about_shown = false;
  bool shortcuts_shown = false;
  bool studio_docked = false;
  MenuBar menu_bar;
  std::vector<Menu> menus;
  std::vector<Command> recent_commands;  // newest first, at most 5, no repeats
  std::optional<CommandPalette> palette;
  std::optional<FindBar> find_bar;
  std::optional<std::string> notice;
  std::optional<std::string> workspace_message;
  std::optional<PendingPaste> pending_paste;
  std::optional<PendingClose> pending_close;
  std::vector<PendingTestCommand> pending_test_commands;

  // Records of other subsystems.
  ViewerState viewer;
  ExplorerTree explorer;
  std::optional<GoToFolder> go_to_folder;
  float explorer_scroll_offset = 0;
  float explorer_viewport_height = 0;
  bool explorer_poll_busy = false;
  MonitorState monitor;
  DockerState docker;
  GitPanelState git;
  GitDashboardState git_dashboard;
  AgentState agents;
  std::optional<MissionControl> mission;
  bool mission_open = false;
  std::uint64_t mission_tick = 0;
  CompareState compare;
  std::optional<WorktreeDialog> worktree_dialog;
  std::optional<RemoveWorktreeDialog> remove_worktree_dialog;
  std::optional<PromptStudio> prompt_studio;
};

// The active tab, or none when there is no tab.
const Tab* active_tab(const App& app);
Tab* active_tab(App& app);

// The terminal pane of the active tab's focused slot; none when there is no
// tab, no focused slot, or the id is not in the pane map.
const TerminalPane* focused_terminal(const App& app);
TerminalPane* focused_terminal(App& app);

// The pane's folder: the one its shell reported, else its start folder;
// never one for ssh and container shells, whose folders are not local.
std::optional<std::filesystem::path> pane_cwd(const TerminalPane& pane);

// The title shown for a pane: the title its program set, unless that is
// empty or only names the program, else the profile's display name.
std::string pane_title(const TerminalPane& pane);

}  // namespace brisklane::app
