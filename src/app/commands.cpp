#include "app/commands.hpp"

#include <vector>

namespace brisklane::app {

namespace {

using K = CommandKind;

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

constexpr std::array<std::string_view, 4> kDirectionTitles = {"Focus Pane Left", "Focus Pane Right",
                                                              "Focus Pane Up", "Focus Pane Down"};

constexpr std::array<std::string_view, settings::kThemeCount> kThemeDisplayNames = {
    "Midnight", "Graphite", "Arctic", "Cyber", "High Contrast"};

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
  for (std::size_t i = 0; i < 9; ++i) out.push_back(Command::new_tab_with_shell(i));
  for (std::size_t i = 0; i < 9; ++i) out.push_back(Command::select_tab(i));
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
  return i < kKindText.size() ? kKindText[i].title : std::string_view{};
}

std::string_view command_category(const Command& command) {
  const auto i = static_cast<std::size_t>(command.kind);
  return i < kKindText.size() ? kKindText[i].category : std::string_view{};
}

std::string_view theme_display_name(settings::ThemeId id) {
  const auto i = static_cast<std::size_t>(id);
  return i < kThemeDisplayNames.size() ? kThemeDisplayNames[i] : kThemeDisplayNames[0];
}

std::string_view agent_display_name(std::uint8_t agent) {
  return agent == kAgentCodex ? "Codex" : "Claude Code";
}

std::span<const Command, kRegistrySize> command_registry() {
  return kRegistry;
}

std::span<const Command> bindable_commands() {
  static const std::vector<Command> list = make_bindable();
  return list;
}

}  // namespace brisklane::app
