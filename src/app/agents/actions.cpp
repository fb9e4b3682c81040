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

const AgentInstall* installed(const App& app, AgentKind kind) {
  for (const AgentInstall& install : app.agents.installs)
    if (install.kind == kind && install.path) return &install;
  return nullptr;
}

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

Task start_agent(const App& app, AgentKind agent, bool split) {
  const std::filesystem::path folder = fs::find_repo_root(work_folder(app)).root;
  return new_agent_tab(app, agent, folder, split);
}

std::optional<base::Result<ShellProfile>> agent_profile(const App& app, AgentKind agent) {
  const AgentInstall* install = installed(app, agent);
  if (!install) return std::nullopt;
  base::Result<agents::LaunchCommand> launch = agents::agent_launch_command(*install->path);
  if (!launch.ok()) return base::Result<ShellProfile>::failure(launch.error());
  const auto kind =
      agent == AgentKind::Codex ? agents::AgentKind::Codex : agents::AgentKind::Claude;
  return terminal::shell_profile_new(std::string(agents::agent_kind_name(kind)),
                                     std::move(launch.value().program),
                                     std::move(launch.value().args));
}

Task new_agent_tab(const App& app, AgentKind agent, std::filesystem::path folder, bool split) {
  std::optional<base::Result<ShellProfile>> profile = agent_profile(app, agent);
  if (!profile) return Task::none();
  if (!profile->ok()) return Task::now(msg::ShowNotice{profile->error()});
  return Task::now(msg::OpenTab{std::move(profile->value()), std::move(folder), agent, split});
}

Task toggle_mission_control(AgentsSlice& self, const App& app) {
  if (app.screen.shows(Page::MissionControl))
    return Task::batch({Task::now(msg::ShowPage{Page::None}), Task::now(msg::RefreshPanes{})});
  Task task = Task::now(msg::ShowPage{Page::MissionControl});
  self.agents.cpu_histories.clear();
  for (const auto& [id, pane] : app.terminals)
    if (pane.agent != AgentKind::None) task.append(Task::now(msg::RefreshPanes{id}));
  const std::vector<std::uint64_t> order = mission_pane_order(app);
  if (!self.mission_selection ||
      std::find(order.begin(), order.end(), *self.mission_selection) == order.end())
    self.mission_selection = order.empty() ? std::nullopt : std::optional(order.front());
  // The monitor takes a sample for the cards as it follows this command.
  task.append(start_branch_job(self, app));
  return task;
}

Task go_to_terminal(AgentsSlice& self, const App& app, std::uint64_t pane_id) {
  if (!app.terminals.contains(pane_id)) return Task::none();
  self.mission_selection = pane_id;
  return Task::batch({Task::now(msg::ShowPage{Page::None}), Task::now(msg::GoToPane{pane_id}),
                      Task::now(msg::RefreshPanes{})});
}

Task find_agents_task() {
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
