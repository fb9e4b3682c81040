#include "app/agents/handlers.hpp"

#include <utility>

#include "app/agents/actions.hpp"
#include "app/agents/ended.hpp"
#include "app/agents/mission_jobs.hpp"
#include "app/panes/operations.hpp"
#include "fs/path_equal.hpp"

namespace brisklane::app {

Task AgentsHandlers::operator()(msg::BranchesRead& m) {
  self.agents.branch_read_busy = false;
  self.agents.folder_heads = std::move(m.heads);
  return Task::none();
}

Task AgentsHandlers::operator()(const msg::MonitorSampled& m) {
  record_process_history(self, app, m.sample);
  return Task::none();
}

Task AgentsHandlers::operator()(msg::AgentsProbed& m) {
  self.agents.installs = std::move(m.installs);
  return Task::none();
}

Task AgentsHandlers::operator()(msg::ProjectContextScanned& m) {
  if (self.agents.last_scanned_folder &&
      fs::paths_equal(*self.agents.last_scanned_folder, m.folder))
    self.agents.project = std::move(m.context);
  return Task::none();
}

Task AgentsHandlers::operator()(msg::MissionTick&) {
  self.mission_tick += 1;
  Task task = Task::none();
  for (const auto& [id, pane] : app.terminals)
    if (pane.agent != AgentKind::None && pane.needs_refresh)
      task.append(Task::now(msg::RefreshPanes{id}));
  if (self.mission_tick % 5 == 0) task.append(start_branch_job(self, app));
  return task;
}

Task AgentsHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kBranchReadJob) self.agents.branch_read_busy = false;
  // No answer: the tools still being looked for are not found.
  if (m.job == kFindAgentsJob)
    for (AgentInstall& install : self.agents.installs)
      if (install.found == AgentInstall::Found::NotProbed)
        install.found = AgentInstall::Found::Missing;
  // A wedged dialog could not be closed.
  if (m.job == kWorktreeCreateJob && self.worktree_dialog) self.worktree_dialog->creating = false;
  return Task::none();
}

Task AgentsHandlers::operator()(const msg::PaneClosing& m) {
  record_ended_agent(self, m);
  return Task::none();
}

Task AgentsHandlers::operator()(const Settled&) {
  if (app.side_panel != SidePanel::AiWorkspace) return Task::none();
  std::optional<std::filesystem::path> folder;
  if (const TerminalPane* pane = focused_terminal(app)) folder = pane_cwd(*pane);
  if (!folder) folder = app.start_folder;
  if (self.agents.last_scanned_folder && fs::paths_equal(*self.agents.last_scanned_folder, *folder))
    return Task::none();
  self.agents.last_scanned_folder = *folder;
  return scan_project_task(std::move(*folder));
}

}  // namespace brisklane::app
