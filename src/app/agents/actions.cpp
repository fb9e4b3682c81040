/*
 * Carries out the agents' actions on the app state and leaves slow work to jobs. new_agent_tab
 * starts a tool from the list of installs, which the lookup job supplies by message. Mission
 * Control and go_to_terminal share mission_selection, so the card and the terminal stay matched.
 * Each job here works without touching the app and answers with a message; a failure is logged and
 * answered with TaskFailed under the job's name.
 */
#include "app/agents/actions.hpp"

#include <algorithm>

#include "agents/scan.hpp"
#include "agents/tools.hpp"
#include "app/agents/mission.hpp"
#include "app/agents/mission_jobs.hpp"
#include "app/panes/operations.hpp"
#include "base/utf8.hpp"
#include "fs/repo_root.hpp"
#include "log/log.hpp"
#include "terminal/shell.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kTarget = "brisklane::app::agents";

// The pointer leads into app.agents.installs, so it must not be kept once that list is replaced.
const AgentInstall* installed(const App& app, AgentKind kind) {
  for (const AgentInstall& install : app.agents.installs)
    if (install.kind == kind && install.path) return &install;
  return nullptr;
}

// Only a missing path makes a tool Missing. One whose version probe failed still has its path and
// can be started.
AgentInstall from_lookup(const agents::AgentInstall& found) {
  AgentInstall out;
  out.kind = found.kind == agents::AgentKind::Codex ? AgentKind::Codex : AgentKind::Claude;
  out.path = found.path;
  if (!found.path) {
    out.found = AgentInstall::Found::Missing;
  } else if (found.version && found.version->ok()) {
    out.found = AgentInstall::Found::WithVersion;
    out.version = found.version->value();
  } else {
    out.found = AgentInstall::Found::WithoutVersion;
    out.version_error = found.version ? found.version->error() : std::string("no version output");
  }
  return out;
}

}  // namespace

Task start_agent(App& app, AgentKind agent, bool split) {
  const std::filesystem::path folder = fs::find_repo_root(work_folder(app)).root;
  return new_agent_tab(app, agent, folder, split);
}

Task new_agent_tab(App& app, AgentKind agent, std::filesystem::path folder, bool split) {
  const AgentInstall* install = installed(app, agent);
  if (!install) return Task::none();
  base::Result<agents::LaunchCommand> launch = agents::agent_launch_command(*install->path);
  if (!launch.ok()) {
    app.notice = launch.error();
    return Task::none();
  }
  const auto kind =
      agent == AgentKind::Codex ? agents::AgentKind::Codex : agents::AgentKind::Claude;
  const ShellProfile profile = terminal::shell_profile_new(
      std::string(agents::agent_kind_name(kind)), std::move(launch.value().program),
      std::move(launch.value().args));
  // The pane is created before it has a place on screen. Every way out below that fails to place
  // it must erase its terminal record, or it would stay without a tab.
  const std::uint64_t id = new_terminal_pane(app, app, profile, std::move(folder), agent);
  if (!split) return push_tab(app, app, id);
  Tab* tab = active_tab(app);
  if (!tab || tab->focused == 0) {
    app.terminals.erase(id);
    return Task::none();
  }
  tab->panes.restore();
  // Focus moves only after the split succeeded, so a refused split leaves the old pane focused.
  if (tab->panes.split(tab->focused, SplitAxis::SideBySide, id)) {
    tab->focused = id;
    refresh_active_tab(app, app);
    return give_keys_to_terminal();
  }
  app.terminals.erase(id);
  return Task::none();
}

Task toggle_mission_control(App& app) {
  // A false result means the page is now closed, and the tab underneath needs its refresh.
  if (!app.screen.toggle(Page::MissionControl)) {
    refresh_active_tab(app, app);
    return Task::none();
  }
  // The CPU histories start afresh each time the page opens.
  app.agents.cpu_histories.clear();
  for (auto& [id, pane] : app.terminals)
    if (pane.agent != AgentKind::None) refresh_pane_by_id(app, app, id);
  const std::vector<std::uint64_t> order = mission_pane_order(app);
  // The selection survives if its pane is still among the cards; otherwise the first card takes
  // it, or none when there are no cards.
  if (!app.mission_selection ||
      std::find(order.begin(), order.end(), *app.mission_selection) == order.end())
    app.mission_selection = order.empty() ? std::nullopt : std::optional(order.front());
  // The monitor takes a sample for the cards as it follows this command.
  return start_branch_job(app);
}

Task go_to_terminal(App& app, std::uint64_t pane_id) {
  // The id can be that of a pane closed in the meantime; leaving here keeps the open page and the
  // selection as they were.
  if (!app.terminals.contains(pane_id)) return Task::none();
  app.screen.close_pages();
  app.mission_selection = pane_id;
  Task task = focus_pane_by_id(app, app, pane_id);
  // Refreshed after the focus change, so that it acts on the tab that is active by then.
  refresh_active_tab(app, app);
  return task;
}

Task find_agents_task(App&) {
  return Task::job(
      []() -> Message {
        msg::AgentsProbed probed;
        for (const agents::AgentInstall& found : agents::find_agents_job())
          probed.installs.push_back(from_lookup(found));
        return probed;
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "the agent tool lookup failed: {}", what);
        return msg::TaskFailed{kFindAgentsJob};
      });
}

// The folder is captured by value because the job can outlive the caller. It also travels back in
// the answer, where the handler compares it with the folder wanted by then.
Task scan_project_task(std::filesystem::path folder) {
  return Task::job(
      [folder]() -> Message {
        agents::ProjectContext scan = agents::scan_agent_config(folder);
        return msg::ProjectContextScanned{
            folder, ProjectContext{folder, std::move(scan.root), std::move(scan.entries),
                                   scan.is_repository}};
      },
      [](const std::string& what) -> Message {
        log::error(kTarget, "the project scan failed: {}", what);
        return msg::TaskFailed{kScanProjectJob};
      });
}

}  // namespace brisklane::app
