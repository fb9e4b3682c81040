/*
 * Applies job answers and app events to the agents' state, and returns a follow-up task where one
 * is due. A project scan takes two steps: Settled notes the folder and starts the job, then
 * ProjectContextScanned stores the result if that folder is still the noted one.
 */
#include "app/agents/handlers.hpp"

#include <utility>

#include "app/agents/actions.hpp"
#include "app/agents/ended.hpp"
#include "app/agents/mission_jobs.hpp"
#include "app/panes/operations.hpp"
#include "fs/path_equal.hpp"

namespace brisklane::app {

Task AgentsHandlers::operator()(msg::BranchesRead& m) {
  // Cleared here on success and in the TaskFailed handler on failure; without both, the flag would
  // stay set after a read had ended.
  app.agents.branch_read_busy = false;
  app.agents.folder_heads = std::move(m.heads);
  return Task::none();
}

Task AgentsHandlers::operator()(const msg::MonitorSampled& m) {
  record_process_history(app, m.sample);
  return Task::none();
}

Task AgentsHandlers::operator()(msg::AgentsProbed& m) {
  app.agents.installs = std::move(m.installs);
  return Task::none();
}

Task AgentsHandlers::operator()(msg::ProjectContextScanned& m) {
  // Drops a late answer: if the folder went from /a to /b during the scan, the result for /a is
  // ignored.
  if (app.agents.last_scanned_folder && fs::paths_equal(*app.agents.last_scanned_folder, m.folder))
    app.agents.project = std::move(m.context);
  return Task::none();
}

Task AgentsHandlers::operator()(msg::MissionTick&) {
  app.mission_tick += 1;
  for (auto& [id, pane] : app.terminals)
    if (pane.agent != AgentKind::None && pane.needs_refresh) refresh_pane_by_id(app, app, id);
  // Branches are read on every fifth tick only (5, 10, 15), while flagged panes are refreshed on
  // each one.
  return app.mission_tick % 5 == 0 ? start_branch_job(app) : Task::none();
}

Task AgentsHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kBranchReadJob) app.agents.branch_read_busy = false;
  // No answer: the tools still being looked for are not found.
  if (m.job == kFindAgentsJob)
    for (AgentInstall& install : app.agents.installs)
      if (install.found == AgentInstall::Found::NotProbed)
        install.found = AgentInstall::Found::Missing;
  // A wedged dialog could not be closed.
  if (m.job == kWorktreeCreateJob && app.worktree_dialog) app.worktree_dialog->creating = false;
  return Task::none();
}

Task AgentsHandlers::operator()(const msg::PaneClosing& m) {
  record_ended_agent(app, m);
  return Task::none();
}

Task AgentsHandlers::operator()(const Settled&) {
  if (app.side_panel != SidePanel::AiWorkspace) return Task::none();
  std::optional<std::filesystem::path> folder;
  if (const TerminalPane* pane = focused_terminal(app)) folder = pane_cwd(*pane);
  // Used when no terminal is focused or its working folder is unknown.
  if (!folder) folder = app.start_folder;
  if (app.agents.last_scanned_folder && fs::paths_equal(*app.agents.last_scanned_folder, *folder))
    return Task::none();
  // Noted before the job starts, so the next Settled does not scan the same folder again while the
  // answer is pending.
  app.agents.last_scanned_folder = *folder;
  return scan_project_task(std::move(*folder));
}

}  // namespace brisklane::app
