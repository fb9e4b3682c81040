#pragma once
// Everything that reaches the application is one Message: window and key
// events, timer ticks, terminal session events, background results, widget
// interactions. Every payload is a plain value, so a copy is deep and two
// copies share nothing.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/agent_kind.hpp"
#include "app/agents/state.hpp"
#include "app/command.hpp"
#include "app/compare/state.hpp"
#include "app/docker/state.hpp"
#include "app/explorer/state.hpp"
#include "app/git/state.hpp"
#include "app/keymap.hpp"
#include "app/monitor/state.hpp"
#include "app/panes/close_target.hpp"
#include "app/panes/pane_action.hpp"
#include "app/panes/terminal_pane.hpp"
#include "app/prompts/state.hpp"
#include "app/viewer/state.hpp"
#include "app/workspace/state.hpp"
#include "base/result.hpp"
#include "terminal/events.hpp"
#include "terminal/shell.hpp"
#include "ui/events.hpp"
#include "ui/task.hpp"

namespace brisklane::app {

using base::Result;
using terminal::SessionEvent;

namespace msg {

// Terminal and pane events.
struct Session {
  std::uint64_t pane_id = 0;
  std::uint64_t generation = 0;
  SessionEvent event;
};
struct Pane {
  std::uint64_t pane_id = 0;
  PaneAction action;
};
// The window's paired key event as it arrives (key, unshifted character,
// modifiers, typed text, captured).
struct KeyEvent : ui::KeyEvent {};
struct CommandChosen {
  std::string label;
  Command command;
};
struct SelectTab {
  std::size_t index = 0;
};
struct FocusPane {
  std::uint64_t pane_id = 0;
};
struct PaneResized {
  std::uint64_t split_id = 0;
  float ratio = 0.5f;
};
struct PasteRequested {
  bool primary = false;  // the primary selection (a middle click), not the clipboard
};
struct ClipboardRead {
  std::optional<std::string> text;
  std::optional<std::string> error;  // why nothing could be read
  bool primary = false;
};
struct PasteConfirmed {};
struct PasteCancelled {};

// Commands, palette, menus, overlays.
struct RunCommand {
  Command command;
};
struct PaletteQuery {
  std::string query;
};
struct PaletteSubmit {
  std::optional<std::size_t> row;  // none: the selected row
};
struct PaletteHover {
  std::size_t row = 0;
};
struct PaletteClose {};
struct MenuOpen {
  std::size_t menu = 0;
};
struct MenuHover {
  std::size_t menu = 0;
};
struct MenuItemHover {
  std::size_t item = 0;
};
struct MenuItemClick {
  std::size_t item = 0;
};
struct MenuClose {};
struct CloseAbout {};
struct CloseShortcuts {};
struct FileLinkResolved {
  std::string link;
  std::optional<std::filesystem::path> file;
  std::optional<std::uint32_t> line;
};

// Window, explorer, files.
struct WindowFocused {
  bool focused = false;
};
struct ExplorerListed {
  std::filesystem::path folder;
  Result<FolderListing> listing;
};
struct ExplorerPollTick {};
struct ExplorerPollDone {
  std::vector<std::filesystem::path> changed;
};
struct ExplorerScrolled {
  ScrollViewport viewport;
};
struct GoToFolderInput {
  std::string text;
};
struct GoToFolderSubmit {};
struct GoToFolderChecked {
  Result<std::filesystem::path> folder;
};
struct ExplorerSelect {
  std::filesystem::path path;
};
struct ExplorerToggle {
  std::filesystem::path path;
};
struct ExplorerActivate {
  std::filesystem::path path;
  bool is_folder = false;
};
struct FileHovered {};
struct FilesHoveredLeft {};
struct FileDropped {
  std::filesystem::path path;
};
struct Tick {};
struct DismissSettingsProblems {};
// A job that ended without a value. `job` names it, so that the subsystem
// that started it frees its own busy flags.
struct TaskFailed {
  std::string_view job;
};

// Agents and the prompt studio.
struct AgentsProbed {
  std::vector<AgentInstall> installs;
};
struct ProjectContextScanned {
  std::filesystem::path folder;
  ProjectContext context;
};
struct InsertPath {
  std::filesystem::path path;
};
struct PromptLibraryLoaded {
  PromptLibrary library;
};
struct StudioSelectTemplate {
  std::size_t index = 0;
};
struct StudioVariableEdit {
  std::string name;
  ui::TextEditorAction action;
};
struct StudioClose {};

// Git.
struct GitTick {};
struct GitPanelLoaded {
  GitPanelRefresh refresh;
};
struct StagePaths {
  std::vector<std::string> paths;
};
struct UnstagePaths {
  std::vector<std::string> paths;
};
struct CommitEditorAction {
  ui::TextEditorAction action;
};
struct GitJobDone {
  Result<std::string> result;  // the success text, or git's error text
};
struct ShowDiff {
  std::string path;
  DiffMode mode = DiffMode::WorkingTree;
};
struct DiffLoaded {
  std::string path;
  DiffMode mode = DiffMode::WorkingTree;
  Result<DiffText> diff;
};
struct CloseDiff {};
struct HistoryLoaded {
  GitHistory history;
};
struct ShowCommit {
  std::string hash;
};
struct CommitLoaded {
  std::string hash;
  Result<CommitDetails> details;
};
struct CloseCommit {};
struct AskSwitchBranch {
  std::string branch;
};
struct CancelSwitchBranch {};
struct ConfirmSwitchBranch {};
struct TrackBranch {
  std::string remote_branch;
};
struct NewBranchNameChanged {
  std::string name;
};
struct CreateBranchSubmit {};
struct OpenChangedFile {
  std::string path;  // relative to the repository root
};
struct Viewer {
  ViewerMessage message;
};

// Close, find, monitor, Docker.
struct CloseRequested {};
struct CloseCheckDone {
  CloseTarget target;
  std::vector<std::string> running;
};
struct ConfirmClose {};
struct CancelClose {};
struct FindQueryChanged {
  std::string query;
};
struct FindDebounced {
  std::uint64_t generation = 0;
};
struct FindNext {
  bool backwards = false;
};
struct CloseFind {};
struct DismissNotice {};
struct MonitorSampled {
  SystemSample sample;
};
struct ContainersListed {
  ContainerListing listing;
};
struct ContainerActionDone {
  ContainerAction result;
};
struct MissionTick {};

// Worktrees.
struct WorktreeAgentChosen {
  AgentKind agent = AgentKind::Claude;
};
struct WorktreeBranchInput {
  std::string branch;
};
struct WorktreeBranchesLoaded {
  std::vector<std::string> branches;
};
struct WorktreeSubmit {};
struct WorktreeCancel {};
struct WorktreeCreated {
  Result<NewWorktree> worktree;
};
struct RemoveWorktreeConfirm {};
struct RemoveWorktreeCancel {};
struct WorktreeRemoved {
  std::optional<std::string> error;
};

// Compare page.
struct CompareLoaded {
  CompareResult result;
};
struct ComparePickA {
  WorktreeChoice choice;
};
struct ComparePickB {
  WorktreeChoice choice;
};
struct CompareSelectFile {
  std::string path;
};
struct CompareFileLoaded {
  FileComparison comparison;
};
struct CompareTestCommandChanged {
  std::string command;
};
struct CompareEditorAction {
  ui::TextEditorAction action;
};
struct FastTick {};
struct GitDashboardLoaded {
  DashboardData dashboard;
};
struct BranchesRead {
  std::vector<FolderHead> heads;
};
struct ScreenshotTick {};
struct ScreenshotTaken {
  ui::Screenshot screenshot;
};
// The desktop opener's job ended: why it could not open what it was given,
// or none when it opened it.
struct OpenerDone {
  std::optional<std::string> failure;
};

// Asked of one slice by another, with `Task::now`, and handled within the
// same update.
// Shows the notice line, replacing the one shown.
struct ShowNotice {
  std::string text;
};
// Shows that side panel, or none.
struct ShowSidePanel {
  std::optional<SidePanel> panel;
};
// Shows that page over the tabs, or none.
struct ShowPage {
  Page page = Page::None;
};
// Moves the keys between the terminal, the explorer, the viewer and the
// docked studio.
struct MoveKeys {
  KeyMove move = KeyMove::ToTerminal;
};
// A new tab with a terminal of that shell in that folder, made the active
// tab; `beside_focused`: a pane beside the active tab's focused pane
// instead, which takes the focus (none opens without a focused pane). The
// pane takes the id `next_pane_id` holds when it is handled, so an asker
// knows it: each ask takes one id, in order, whether or not its pane opens
// (at the tab or pane limit, or with no focused pane, nothing opens).
struct OpenTab {
  terminal::ShellProfile profile;
  std::optional<std::filesystem::path> folder;
  AgentKind agent = AgentKind::None;
  bool beside_focused = false;
};
// Typed into that pane as a paste, never followed by Enter; 0: the focused
// pane.
struct PasteIntoPane {
  std::uint64_t pane_id = 0;
  std::string text;
};
// The path quoted for the focused terminal's shell, and a space; the
// explorer lets go of the keys.
struct InsertQuotedPath {
  std::filesystem::path path;
};
// Makes that pane the focused one, switching to its tab, and gives it the
// keys.
struct GoToPane {
  std::uint64_t pane_id = 0;
};
// Draws that pane again; none: every pane of the active tab.
struct RefreshPanes {
  std::optional<std::uint64_t> pane_id;
};
// A pane left the pane map, with what it was, for the slices that keep a
// record of it (the agents' "recently ended" list). Asked within the
// closing update.
struct PaneClosing {
  std::uint64_t pane_id = 0;
  std::chrono::steady_clock::time_point at;
  AgentKind agent = AgentKind::None;
  bool remote = false;                          // ssh or a container: its folder is not local
  std::optional<std::filesystem::path> folder;  // the one it reported, else its start folder
  PaneState state;
  std::optional<std::chrono::steady_clock::time_point> started_at;
  std::optional<std::chrono::steady_clock::time_point> exited_at;
};
// Shown in place of the pages and tabs, for what leaves the workspace
// unusable (no shell to start).
struct ShowWorkspaceMessage {
  std::string text;
};
// The settings in force changed (read at start-up, or again after the file
// changed), or the theme did: the slices that keep state derived from them
// follow. A value is set only when it is new, every one at start-up.
struct SettingsApplied {
  bool palette = false;  // the terminal colours changed: sessions and drawings follow
  std::optional<bool> follow_terminal;
  std::optional<bool> show_hidden;
  std::optional<std::filesystem::path> start_folder;   // where new terminals start
  std::optional<std::filesystem::path> explorer_root;  // start-up only
  std::optional<KeyMap> key_map;
};
// Writes the session file now, as the tabs are: asked before the window
// closes.
struct SaveSession {};

}  // namespace msg

// The order is the dispatcher's order of cases.
using Message = std::variant<
    msg::Session, msg::Pane, msg::KeyEvent, msg::CommandChosen, msg::SelectTab, msg::FocusPane,
    msg::PaneResized, msg::PasteRequested, msg::ClipboardRead, msg::PasteConfirmed,
    msg::PasteCancelled, msg::RunCommand, msg::PaletteQuery, msg::PaletteSubmit, msg::PaletteHover,
    msg::PaletteClose, msg::MenuOpen, msg::MenuHover, msg::MenuItemHover, msg::MenuItemClick,
    msg::MenuClose, msg::CloseAbout, msg::CloseShortcuts, msg::FileLinkResolved, msg::WindowFocused,
    msg::ExplorerListed, msg::ExplorerPollTick, msg::ExplorerPollDone, msg::ExplorerScrolled,
    msg::GoToFolderInput, msg::GoToFolderSubmit, msg::GoToFolderChecked, msg::ExplorerSelect,
    msg::ExplorerToggle, msg::ExplorerActivate, msg::FileHovered, msg::FilesHoveredLeft,
    msg::FileDropped, msg::Tick, msg::DismissSettingsProblems, msg::TaskFailed, msg::AgentsProbed,
    msg::ProjectContextScanned, msg::InsertPath, msg::PromptLibraryLoaded,
    msg::StudioSelectTemplate, msg::StudioVariableEdit, msg::StudioClose, msg::GitTick,
    msg::GitPanelLoaded, msg::StagePaths, msg::UnstagePaths, msg::CommitEditorAction,
    msg::GitJobDone, msg::ShowDiff, msg::DiffLoaded, msg::CloseDiff, msg::HistoryLoaded,
    msg::ShowCommit, msg::CommitLoaded, msg::CloseCommit, msg::AskSwitchBranch,
    msg::CancelSwitchBranch, msg::ConfirmSwitchBranch, msg::TrackBranch, msg::NewBranchNameChanged,
    msg::CreateBranchSubmit, msg::OpenChangedFile, msg::Viewer, msg::CloseRequested,
    msg::CloseCheckDone, msg::ConfirmClose, msg::CancelClose, msg::FindQueryChanged,
    msg::FindDebounced, msg::FindNext, msg::CloseFind, msg::DismissNotice, msg::MonitorSampled,
    msg::ContainersListed, msg::ContainerActionDone, msg::MissionTick, msg::WorktreeAgentChosen,
    msg::WorktreeBranchInput, msg::WorktreeBranchesLoaded, msg::WorktreeSubmit, msg::WorktreeCancel,
    msg::WorktreeCreated, msg::RemoveWorktreeConfirm, msg::RemoveWorktreeCancel,
    msg::WorktreeRemoved, msg::CompareLoaded, msg::ComparePickA, msg::ComparePickB,
    msg::CompareSelectFile, msg::CompareFileLoaded, msg::CompareTestCommandChanged,
    msg::CompareEditorAction, msg::FastTick, msg::GitDashboardLoaded, msg::BranchesRead,
    msg::ScreenshotTick, msg::ScreenshotTaken, msg::OpenerDone, msg::ShowNotice, msg::ShowSidePanel,
    msg::ShowPage, msg::MoveKeys, msg::OpenTab, msg::PasteIntoPane, msg::InsertQuotedPath,
    msg::GoToPane, msg::RefreshPanes, msg::PaneClosing, msg::ShowWorkspaceMessage,
    msg::SettingsApplied, msg::SaveSession>;

inline constexpr std::size_t kMessageVariants = 117;
static_assert(std::variant_size_v<Message> == kMessageVariants);

using Task = ui::Task<Message>;

}  // namespace brisklane::app
