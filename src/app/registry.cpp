#include "app/command_table.hpp"
#include "app/registry.hpp"

#include <vector>

#include "settings/theme_id.hpp"

namespace brisklane::app {

namespace {

using K = CommandKind;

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

std::span<const Command, kRegistrySize> command_registry() {
  return kRegistry;
}

std::span<const Command> bindable_commands() {
  static const std::vector<Command> list = make_bindable();
  return list;
}

}  // namespace brisklane::app
