/*
 * Supplies the titles and categories of commands, the lists of commands offered and bindable, and
 * the rules that read the application state to label a command or decide whether it can run.
 * Titles come from arrays indexed by the kind or direction number, and the labels fall back to
 * them when a payload names nothing. Small helpers look up panes, containers, agents and folders,
 * and the label and enabled rules are built on them. These rules take the state as const and
 * change nothing.
 */
#include "app/commands.hpp"

#include <filesystem>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "app/theme.hpp"
#include "terminal/ssh.hpp"

namespace brisklane::app {

namespace {

using K = CommandKind;

// A row belongs to a kind by position alone. A new kind therefore needs its row at the same place
// here: leaving it out moves every later title to the wrong kind, and the array still compiles,
// with empty text in its last row.
struct KindText {
  std::string_view title;
  std::string_view category;
};

// Indexed by kind number.
constexpr std::array<KindText, kCommandKindCount> kKindText = {{
    {"Show Command Palette", "View"},
    {"New Tab", "Tab"},
    {"New Tab with Shell", "Tab"},
    {"New SSH Tab", "Tab"},
    {"Close Tab", "Tab"},
    {"Close Pane", "Pane"},
    {"Next Tab", "Tab"},
    {"Previous Tab", "Tab"},
    {"Go to Tab", "Tab"},
    {"Split Right", "Pane"},
    {"Split Down", "Pane"},
    {"Toggle Pane Zoom", "Pane"},
    {"Focus Pane", "Pane"},  // the direction's title replaces it
    {"Restart Shell", "Terminal"},
    {"Clear Scrollback", "Terminal"},
    {"Go to Previous Command", "Terminal"},
    {"Go to Next Command", "Terminal"},
    {"Copy Last Command Output", "Terminal"},
    {"Insert Last Command Output into Agent", "AI"},
    {"Scroll to Top", "Terminal"},
    {"Scroll to Bottom", "Terminal"},
    {"Scroll Page Up", "Terminal"},
    {"Scroll Page Down", "Terminal"},
    {"Copy Selection", "Edit"},
    {"Paste", "Edit"},
    {"Find in Terminal", "Edit"},
    {"Increase Font Size", "View"},
    {"Decrease Font Size", "View"},
    {"Reset Font Size", "View"},
    {"Show / Focus / Hide Explorer", "Explorer"},
    {"Toggle Code Viewer", "Viewer"},
    {"View Selected File", "Viewer"},
    {"Toggle Monitor (CPU / Memory)", "View"},
    {"Keyboard Shortcuts", "Help"},
    {"Show Hidden Files", "Explorer"},
    {"Follow Terminal Folder", "Explorer"},
    {"Refresh", "Explorer"},
    {"Go to Parent Folder", "Explorer"},
    {"Open Selected Folder as Root", "Explorer"},
    {"Go to Folder\u2026", "Explorer"},
    {"Insert Selected Path into Terminal", "Explorer"},
    {"Copy Selected Path", "Explorer"},
    {"New Tab in Selected Folder", "Explorer"},
    {"Open Settings File", "Settings"},
    {"Reload Settings", "Settings"},
    {"Toggle AI Workspace", "AI"},
    {"Refresh Agents and Project Context", "AI"},
    {"Start Agent", "AI"},
    {"Mission Control (Agents Dashboard)", "AI"},
    {"Go to Terminal", "AI"},
    {"Show Terminal Folder in Explorer", "AI"},
    {"Show Terminal with Git Panel", "AI"},
    {"Stop Terminal", "AI"},
    {"Prompt Studio", "AI"},
    {"Prompt Studio Beside Terminal / Floating", "AI"},
    {"Open Prompts Folder", "AI"},
    {"Toggle Git Panel", "Git"},
    {"Git Control Center (Dashboard)", "Git"},
    {"Start Agent in a New Worktree\u2026", "Git"},
    {"Remove Worktree\u2026", "Git"},
    {"Close Tab", "Tab"},
    {"Insert Prompt (no Enter)", "AI"},
    {"Copy Prompt", "AI"},
    {"Reload Prompt Templates", "AI"},
    {"Commit Staged Changes", "Git"},
    {"Stage All Changes", "Git"},
    {"Unstage All", "Git"},
    {"Trust This Repository", "Git"},
    {"Show/Hide Remote Branches", "Git"},
    {"Compare Worktrees", "Git"},
    {"Compare: Swap A and B", "Git"},
    {"Compare: Open Test Terminals (A | B)", "Git"},
    {"Compare: Insert Prompt into Both Agents", "Git"},
    {"New Tab in Worktree", "Git"},
    {"Refresh Git Status", "Git"},
    {"Show History and Activity", "Git"},
    {"Refresh Containers", "Docker"},
    {"Open Shell in Container", "Docker"},
    {"Follow Container Logs", "Docker"},
    {"Start Container", "Docker"},
    {"Stop Container", "Docker"},
    {"Theme", "View"},
    {"About Brisklane", "Help"},
    {"Open Website (brisklane.dev)", "Help"},
    {"Quit Brisklane", "App"},
}};

// The order is that of PaneDirection, whose number is used as the index.
constexpr std::array<std::string_view, 4> kDirectionTitles = {"Focus Pane Left", "Focus Pane Right",
                                                              "Focus Pane Up", "Focus Pane Down"};

// Holds commands that make sense without first choosing an item, plus the four fixed directions;
// shells, hosts, tabs, panes and containers are left out. The size has to match the list: an extra
// entry does not compile, but a missing one is filled with a default Command, which is a second
// way to name the command palette.
constexpr std::array<Command, kRegistrySize> kRegistry = {
    Command(K::NewTab),
    Command(K::SplitRight),
    Command(K::SplitDown),
    Command(K::ClosePane),
    Command(K::CloseTab),
    Command(K::NextTab),
    Command(K::PreviousTab),
    Command(K::TogglePaneZoom),
    Command::focus_pane(PaneDirection::Left),
    Command::focus_pane(PaneDirection::Right),
    Command::focus_pane(PaneDirection::Up),
    Command::focus_pane(PaneDirection::Down),
    Command(K::RestartShell),
    Command(K::ClearScrollback),
    Command(K::PreviousCommand),
    Command(K::NextCommand),
    Command(K::CopyLastOutput),
    Command(K::InsertLastOutputIntoAgent),
    Command(K::ScrollToTop),
    Command(K::ScrollToBottom),
    Command(K::ScrollPageUp),
    Command(K::ScrollPageDown),
    Command(K::Copy),
    Command(K::Paste),
    Command(K::FindInTerminal),
    Command(K::ZoomIn),
    Command(K::ZoomOut),
    Command(K::ZoomReset),
    Command(K::ToggleExplorer),
    Command(K::ToggleViewer),
    Command(K::ViewSelectedFile),
    Command(K::ToggleMonitor),
    Command(K::KeyboardShortcuts),
    Command(K::ExplorerToggleHidden),
    Command(K::ExplorerToggleFollow),
    Command(K::ExplorerRefresh),
    Command(K::ExplorerParent),
    Command(K::ExplorerOpenSelected),
    Command(K::ExplorerGoToFolder),
    Command(K::InsertSelectedPath),
    Command(K::CopySelectedPath),
    Command(K::NewTabInSelectedFolder),
    Command(K::OpenSettings),
    Command(K::ReloadSettings),
    Command(K::MissionControl),
    Command(K::ToggleAiPanel),
    Command(K::AiRefresh),
    Command(K::PromptStudio),
    Command(K::PromptStudioDock),
    Command(K::OpenPromptsFolder),
    Command(K::ToggleGitPanel),
    Command(K::GitRefresh),
    Command(K::GitHistory),
    Command(K::GitDashboard),
    Command(K::AgentWorktree),
    Command(K::GitCommit),
    Command(K::GitStageAll),
    Command(K::GitUnstageAll),
    Command(K::GitTrustRepository),
    Command(K::GitToggleRemoteBranches),
    Command(K::InsertPrompt),
    Command(K::CopyPrompt),
    Command(K::ReloadPrompts),
    Command(K::CompareWorktrees),
    Command(K::CompareSwap),
    Command(K::CompareOpenTests),
    Command(K::CompareInsertPrompt),
    Command(K::About),
    Command(K::Website),
    Command(K::DockerRefresh),
    Command(K::Quit),
};

std::vector<Command> make_bindable() {
  std::vector<Command> out(kRegistry.begin(), kRegistry.end());
  out.push_back(Command(K::CommandPalette));
  for (auto id : settings::kAllThemes) out.push_back(Command::theme(id));
  // Indexes 0 to 8, which are the ids numbered 1 to 9. They are listed whether or not that many
  // shells or tabs exist, since both can change while the program runs; command_enabled turns down
  // those past the end.
  for (std::size_t i = 0; i < 9; ++i) out.push_back(Command::new_tab_with_shell(i));
  for (std::size_t i = 0; i < 9; ++i) out.push_back(Command::select_tab(i));
  // Each agent appears twice because the split flag is part of the payload: the two forms compare
  // as different commands and can have different keys.
  out.push_back(Command::start_agent(kAgentClaude, false));
  out.push_back(Command::start_agent(kAgentClaude, true));
  out.push_back(Command::start_agent(kAgentCodex, false));
  out.push_back(Command::start_agent(kAgentCodex, true));
  return out;
}

}  // namespace

std::string_view command_title(const Command& command) {
  if (command.kind == K::FocusPane && command.byte < kDirectionTitles.size()) {
    return kDirectionTitles[command.byte];
  }
  const auto i = static_cast<std::size_t>(command.kind);
  // A kind past the end of the table gives empty text instead of reading outside it.
  return i < kKindText.size() ? kKindText[i].title : std::string_view{};
}

std::string_view command_category(const Command& command) {
  const auto i = static_cast<std::size_t>(command.kind);
  return i < kKindText.size() ? kKindText[i].category : std::string_view{};
}

std::string_view agent_display_name(std::uint8_t agent) {
  // Any byte other than the Codex one counts as Claude, here and in agent_kind_of. The two must
  // stay alike, or a label would name one agent while the enabled rule looks for the other.
  return agent == kAgentCodex ? "Codex" : "Claude Code";
}

std::span<const Command, kRegistrySize> command_registry() {
  return kRegistry;
}

std::span<const Command> bindable_commands() {
  // Built on the first call and not changed afterwards, so the returned span stays valid for the
  // rest of the run.
  static const std::vector<Command> list = make_bindable();
  return list;
}

// ---------------------------------------------------------------------------
// Labels and enabled rules: the only part of the registry that reads App.

namespace {

// A pane has a session while its shell runs: from a successful start until
// the shell exits.
bool has_session(const TerminalPane& pane) {
  return std::holds_alternative<PaneState::Active>(pane.state.state);
}

// The shell reported prompt marks. Sessions record them; until a pane
// carries its session there are none to jump to.
bool has_prompt_marks(const TerminalPane& /*pane*/) {
  return false;
}

// A selection exists in the pane's terminal (possibly empty text).
bool has_selection(const TerminalPane& /*pane*/) {
  return false;
}

bool explorer_shown(const App& app) {
  // With no side panel open the comparison is false, so the explorer commands are off then as
  // well.
  return app.side_panel == SidePanel::Explorer;
}

struct SelectedEntry {
  std::filesystem::path path;
  bool is_folder = false;
};

// The explorer's selected entry. The tree keeps no selection yet.
std::optional<SelectedEntry> selected_entry(const App& /*app*/) {
  return std::nullopt;
}

std::optional<std::filesystem::path> explorer_root_parent(const App& app) {
  const std::filesystem::path& root = app.explorer.root;
  // A root such as "/" has nothing below its root directory and so has no parent to go to.
  // "/home/user" gives "/home", while a bare relative name like "work" has an empty parent and is
  // refused by the next test.
  if (!root.has_relative_path()) return std::nullopt;
  std::filesystem::path parent = root.parent_path();
  if (parent.empty() || parent == root) return std::nullopt;
  return parent;
}

bool git_ready(const App& app) {
  // A snapshot alone is not enough: one without a root does not count as a repository.
  return app.git.snapshot && app.git.snapshot->root.has_value();
}

// A repository waiting to be trusted. Snapshots carry no trust state yet.
bool git_paused(const App& /*app*/) {
  return false;
}

bool agent_found(const App& app, AgentKind kind) {
  for (const AgentInstall& install : app.agents.installs) {
    // The same agent can have several entries, so an entry that was not found does not end the
    // search; a later one may still succeed. An install whose version is unknown counts as found.
    if (install.kind != kind) continue;
    if (install.found == AgentInstall::Found::WithVersion ||
        install.found == AgentInstall::Found::WithoutVersion) {
      return true;
    }
  }
  return false;
}

AgentKind agent_kind_of(std::uint8_t agent) {
  return agent == kAgentCodex ? AgentKind::Codex : AgentKind::Claude;
}

// An agent pane with a live session that could receive text.
bool agent_pane_with_session(const App& app) {
  // Goes through the tabs and not the terminal map, so a terminal that no tab holds does not
  // count. The lookup is checked because a grid may name an id that is not in the map.
  for (const Tab& tab : app.tabs) {
    for (std::uint64_t id : tab.panes.panes()) {
      auto it = app.terminals.find(id);
      if (it != app.terminals.end() && it->second.agent != AgentKind::None &&
          has_session(it->second)) {
        return true;
      }
    }
  }
  return false;
}

const Container* find_container(const App& app, std::uint64_t key) {
  for (const Container& c : app.docker.containers) {
    // A command carries the hash of the container's id, not a position, so it still means the same
    // container after the list is reordered. The hash is worked out anew for each entry, and the
    // result points into the list, so it must not be kept across a change to it.
    if (container_key(c.id) == key) return &c;
  }
  return nullptr;
}

const TerminalPane* find_pane(const App& app, std::uint64_t id) {
  auto it = app.terminals.find(id);
  // Null is an ordinary result: a command can outlive the pane whose id it carries.
  return it == app.terminals.end() ? nullptr : &it->second;
}

// 1-based number of the tab that holds the pane; 0 when none does.
std::size_t tab_number_of(const App& app, std::uint64_t pane) {
  for (std::size_t i = 0; i < app.tabs.size(); ++i) {
    // Counting from 1 matches the tab numbers in command ids and leaves 0 free to mean that no tab
    // was found.
    if (app.tabs[i].panes.contains(pane)) return i + 1;
  }
  return 0;
}

std::string last_component(const std::filesystem::path& folder) {
  std::filesystem::path p = folder;
  // A trailing separator leaves the path without a file name, so it is dropped first: "/srv/api/"
  // becomes "/srv/api" and gives "api". A bare root such as "/" has no last part and gives empty
  // text.
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  if (!p.has_relative_path()) return {};
  return p.filename().string();
}

bool settings_path_known(const App& app) {
  return app.settings_path.has_value();
}

// The prompts folder sits next to the settings file.
bool prompts_folder_named(const App& app) {
  // A settings path that is only a file name has an empty parent, which names no folder.
  return app.settings_path && !app.settings_path->parent_path().empty();
}

std::size_t active_pane_count(const App& app) {
  const Tab* tab = active_tab(app);
  // Having no tab counts as zero panes, so callers can compare the number without a separate
  // check.
  return tab ? tab->panes.panes().size() : 0;
}

bool focused_has_session(const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  return pane && has_session(*pane);
}

}  // namespace

std::string command_label(const App& app, const Command& command) {
  const std::string title(command_title(command));
  switch (command.kind) {
    case K::NewTabWithShell:
      // The index may be older than the list, so it is checked before use. With three shells,
      // index 2 is the last one named and index 3 gives the plain title.
      if (command.index() < app.shells.size()) {
        return "New Tab with " + app.shells[command.index()].name;
      }
      return title;
    case K::NewSshTab:
      if (command.index() < app.ssh_hosts.size()) {
        const SshHost& host = app.ssh_hosts[command.index()];
        return "New SSH Tab: " + host.alias + " (" + terminal::ssh_target(host) + ")";
      }
      return title;
    case K::StartAgent:
      // The name depends on the payload alone; whether the agent is installed is left to
      // command_enabled.
      return "Start " + std::string(agent_display_name(command.agent())) +
             (command.split ? " in Split" : " in Project");
    case K::GoToTerminal: {
      const TerminalPane* pane = find_pane(app, command.key());
      if (!pane) return title;
      std::string name;
      // An agent's pane is labelled with the agent's name even when its program has set a title.
      // Other panes use that title or their profile's name.
      if (pane->agent != AgentKind::None) {
        name = agent_display_name(pane->agent == AgentKind::Codex ? kAgentCodex : kAgentClaude);
      } else {
        name = pane_title(*pane);
      }
      const auto cwd = pane_cwd(*pane);
      const std::string folder = cwd ? last_component(*cwd) : std::string();
      return "Go to " + name + " \u2014 " + folder + " (tab " +
             std::to_string(tab_number_of(app, command.key())) + ")";
    }
    case K::DockerShell:
    case K::DockerLogs:
    case K::DockerStart:
    case K::DockerStop: {
      const Container* c = find_container(app, command.key());
      if (!c) return title;
      // The last branch stands for DockerStop without testing for it, so another kind added to the
      // cases above needs its own branch here.
      std::string_view verb = command.kind == K::DockerShell   ? "Open Shell in"
                              : command.kind == K::DockerLogs  ? "Follow Logs of"
                              : command.kind == K::DockerStart ? "Start"
                                                               : "Stop";
      return std::string(verb) + " " + c->name + " (" + c->image + ", " + c->status + ")";
    }
    case K::Theme: {
      std::string label = "Theme: " + std::string(theme_display_name(command.theme_id()));
      // The mark follows the theme in use now, which current_theme reports without looking at the
      // state passed in.
      if (current_theme() == command.theme_id()) label += " (current)";
      return label;
    }
    default:
      return title;
  }
}

bool command_enabled(const App& app, const Command& command) {
  // There is no default branch, so a compiler that warns about unhandled enum values can point out
  // a new kind. A value that matches no case reaches the end and is disabled.
  switch (command.kind) {
    case K::CommandPalette:
    case K::NewTab:
    case K::ZoomIn:
    case K::ZoomOut:
    case K::ZoomReset:
    case K::ToggleExplorer:
    case K::ToggleViewer:
    case K::ToggleMonitor:
    case K::KeyboardShortcuts:
    case K::ExplorerGoToFolder:
    case K::ToggleAiPanel:
    case K::AiRefresh:
    case K::MissionControl:
    case K::PromptStudio:
    case K::PromptStudioDock:
    case K::ToggleGitPanel:
    case K::GitDashboard:
    case K::CompareWorktrees:
    case K::GitRefresh:
    case K::Theme:
    case K::About:
    case K::Website:
    case K::Quit:
      return true;

    case K::NewTabWithShell:
      return command.index() < app.shells.size();
    case K::NewSshTab:
      // Both are needed: hosts can be listed from the configuration on a machine that has no ssh
      // program.
      return app.ssh_program.has_value() && command.index() < app.ssh_hosts.size();
    case K::CloseTab:
    case K::ClosePane:
    case K::SplitRight:
    case K::SplitDown:
    case K::RestartShell:
      // Asks for a pane, not for a running shell, so a pane whose shell has exited can still be
      // closed, split or restarted.
      return focused_terminal(app) != nullptr;
    case K::NextTab:
    case K::PreviousTab:
      return app.tabs.size() >= 2;
    case K::SelectTab:
      // The tab already shown is left out. With three tabs and tab 1 active, indexes 0 and 2 are
      // enabled, while 1 and 3 are not.
      return command.index() < app.tabs.size() && command.index() != app.active_tab;
    case K::TogglePaneZoom:
    case K::FocusPane:
      // With one pane there is no neighbour to move to and nothing for a zoom to hide.
      return active_pane_count(app) >= 2;
    case K::ClearScrollback:
    case K::ScrollToTop:
    case K::ScrollToBottom:
    case K::ScrollPageUp:
    case K::ScrollPageDown:
    case K::Paste:
    case K::FindInTerminal:
      // Unlike closing or restarting, these need a shell that is still running.
      return focused_has_session(app);
    case K::PreviousCommand:
    case K::NextCommand:
    case K::CopyLastOutput: {
      const TerminalPane* pane = focused_terminal(app);
      return pane && has_session(*pane) && has_prompt_marks(*pane);
    }
    case K::InsertLastOutputIntoAgent: {
      const TerminalPane* pane = focused_terminal(app);
      return pane && pane->agent == AgentKind::None && has_session(*pane) &&
             has_prompt_marks(*pane) && agent_pane_with_session(app);
    }
    case K::Copy: {
      const TerminalPane* pane = focused_terminal(app);
      return pane && has_session(*pane) && has_selection(*pane);
    }
    case K::ViewSelectedFile: {
      auto entry = selected_entry(app);
      return entry && !entry->is_folder;
    }
    case K::ExplorerToggleHidden:
    case K::ExplorerToggleFollow:
    case K::ExplorerRefresh:
      return explorer_shown(app);
    case K::ExplorerParent:
      return explorer_shown(app) && explorer_root_parent(app).has_value();
    case K::ExplorerOpenSelected: {
      auto entry = selected_entry(app);
      return explorer_shown(app) && entry && entry->is_folder;
    }
    case K::InsertSelectedPath:
      return explorer_shown(app) && selected_entry(app) && focused_has_session(app);
    case K::CopySelectedPath:
    case K::NewTabInSelectedFolder:
      return explorer_shown(app) && selected_entry(app).has_value();
    case K::OpenSettings:
    case K::ReloadSettings:
      // Reloading shares the rule with opening because both need to know which file is meant; the
      // file itself is not looked for here.
      return settings_path_known(app);
    case K::OpenPromptsFolder:
      return prompts_folder_named(app);
    case K::StartAgent:
      return agent_found(app, agent_kind_of(command.agent()));
    case K::AgentWorktree:
      // One installed agent of either kind is enough, but without a repository there is nothing to
      // add a worktree to.
      return git_ready(app) &&
             (agent_found(app, AgentKind::Claude) || agent_found(app, AgentKind::Codex));
    case K::GoToTerminal:
    case K::TerminalGit:
    case K::StopTerminal:
      return find_pane(app, command.key()) != nullptr;
    case K::TerminalFolder: {
      const TerminalPane* pane = find_pane(app, command.key());
      // Stricter than the pane rule above: an ssh pane can be gone to, but it has no local folder
      // for the explorer to show.
      return pane && pane_cwd(*pane).has_value();
    }
    // Worktree commands resolve their key against the git dashboard's
    // worktree list, which snapshots do not carry yet.
    case K::RemoveWorktree:
    case K::WorktreeTerminal:
      return false;
    case K::CloseTabAt:
      // Unlike SelectTab, this accepts the active tab, which can be closed like the others.
      return command.index() < app.tabs.size();
    // Rendering a template needs the prompt library's renderer.
    case K::InsertPrompt:
    case K::CopyPrompt:
      return false;
    case K::ReloadPrompts:
      return app.prompt_studio.has_value();
    // The staging rules read the status entries of a ready snapshot.
    case K::GitCommit:
    case K::GitStageAll:
    case K::GitUnstageAll:
      return false;
    case K::GitTrustRepository:
      return git_paused(app);
    case K::GitToggleRemoteBranches:
    case K::GitHistory:
      return git_ready(app);
    // A comparison result names its A and B folders once the compare page
    // records them.
    case K::CompareSwap:
    case K::CompareOpenTests:
    case K::CompareInsertPrompt:
      return false;
    case K::DockerRefresh:
      return app.docker_program.has_value();
    case K::DockerShell:
    case K::DockerStop: {
      const Container* c = find_container(app, command.key());
      // The state text must be exactly "running". A container that has left the list disables
      // these commands too.
      return c && c->state == "running";
    }
    case K::DockerLogs:
      // Logs ask only that the container is listed, so those of a stopped one can still be
      // followed.
      return find_container(app, command.key()) != nullptr;
    case K::DockerStart: {
      const Container* c = find_container(app, command.key());
      // The opposite of the stop rule for a listed container: exactly one of start and stop is
      // enabled, whatever other state text is given.
      return c && c->state != "running";
    }
  }
  return false;
}

}  // namespace brisklane::app
