/*
 * Connects the agents' commands to their actions. The enabled functions tell whether a command can
 * be used now, the run functions change simple state themselves or pass the work on to an action,
 * and the labels functions build the text to show. A command's agent byte selects the tool and its
 * key holds a pane id.
 */
#include "app/agents/commands.hpp"

#include <string>

#include "app/agent_kind.hpp"
#include "app/agents/actions.hpp"
#include "app/command_table.hpp"

namespace brisklane::app {
namespace {

bool found(const App& app, AgentKind kind) {
  for (const AgentInstall& install : app.agents.installs)
    if (install.kind == kind && install.path) return true;
  return false;
}

// Every byte but kAgentCodex reads as Claude here; run::start_agent does its own range check
// before it casts.
AgentKind agent_kind_of(std::uint8_t agent) {
  return agent == kAgentCodex ? AgentKind::Codex : AgentKind::Claude;
}

// 1-based number of the tab that holds the pane; 0 when none does.
std::size_t tab_number_of(const App& app, std::uint64_t pane) {
  for (std::size_t i = 0; i < app.tabs.size(); ++i)
    if (app.tabs[i].panes.contains(pane)) return i + 1;
  return 0;
}

std::string last_component(const std::filesystem::path& folder) {
  std::filesystem::path p = folder;
  // A trailing slash leaves the filename empty, so one step up is needed: `/work/x/` becomes
  // `/work/x` and gives `x`. The root has no relative part and gives an empty string.
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  if (!p.has_relative_path()) return {};
  return p.filename().string();
}

}  // namespace

namespace enabled {

bool agent_installed(const App& app, const Command& c) {
  return found(app, agent_kind_of(c.agent()));
}

bool worktree_agent_possible(const App& app, const Command&) {
  const bool git_ready = ready_root(app.git) != nullptr;
  return git_ready && (found(app, AgentKind::Claude) || found(app, AgentKind::Codex));
}

}  // namespace enabled

namespace run {

Task toggle_ai_panel(App& app, const Command&) {
  // Closes the panel only when it is the one shown; a different side panel is replaced by it.
  if (app.side_panel == SidePanel::AiWorkspace)
    app.side_panel.reset();
  else
    app.side_panel = SidePanel::AiWorkspace;
  return Task::none();
}

Task ai_refresh(App& app, const Command&) {
  // Looking again: neither counts as installed until the lookup answers.
  app.agents.installs = {AgentInstall{AgentKind::Claude}, AgentInstall{AgentKind::Codex}};
  // With no folder remembered, the Settled handler scans the project again while the panel is
  // shown, even if the folder is unchanged.
  app.agents.last_scanned_folder.reset();
  return find_agents_task(app);
}

Task start_agent(App& app, const Command& c) {
  // Keeps the cast below within the two real tools: a byte of 2 would become AgentKind::None.
  if (c.agent() > kAgentCodex) return Task::none();
  return app::start_agent(app, static_cast<AgentKind>(c.agent()), c.split);
}

Task mission_control(App& app, const Command&) {
  return toggle_mission_control(app);
}

// Also the git panel's "show terminal" (the git slice opens its panel).
Task go_to_terminal(App& app, const Command& c) {
  return app::go_to_terminal(app, c.key());
}

Task agent_worktree(App& app, const Command&) {
  return open_worktree_dialog(app);
}

}  // namespace run

namespace labels {

std::string start_agent_label(const App&, const Command& c) {
  return "Start " + std::string(agent_display_name(c.agent())) +
         (c.split ? " in Split" : " in Project");
}

// A Codex pane in `/work/x` on the second tab reads "Go to Codex — x (tab 2)". A pane that is gone
// gives an empty label, and an unknown working folder leaves that part blank.
std::string go_to_terminal_label(const App& app, const Command& c) {
  auto it = app.terminals.find(c.key());
  if (it == app.terminals.end()) return {};
  const TerminalPane& pane = it->second;
  const std::string name = pane.agent != AgentKind::None
                               ? std::string(agent_display_name(
                                     pane.agent == AgentKind::Codex ? kAgentCodex : kAgentClaude))
                               : pane_title(pane);
  const auto cwd = pane_cwd(pane);
  const std::string folder = cwd ? last_component(*cwd) : std::string();
  return "Go to " + name + " \u2014 " + folder + " (tab " +
         std::to_string(tab_number_of(app, c.key())) + ")";
}

}  // namespace labels

}  // namespace brisklane::app
