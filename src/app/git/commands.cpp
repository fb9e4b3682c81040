#include "app/git/commands.hpp"

#include "app/git/actions.hpp"
#include "app/panes/operations.hpp"

namespace brisklane::app {

namespace enabled {

// Both worktree commands name a worktree of the Control Center's list; each
// has its own rule for which ones it may act on.
bool worktree_known(const App& app, const Command& c) {
  if (c.kind == CommandKind::RemoveWorktree)
    return remove_worktree_dialog_for(app, c.key()).has_value();
  return worktree_terminal_folder(app, c.key()).has_value();
}

bool staged_changes(const App& app, const Command&) {
  const GitReady* ready = ready_snapshot(app.git);
  return ready && !app.git.job_busy && !git::staged_entries(ready->status.entries).empty();
}

bool commit_ready(const App& app, const Command&) {
  return can_commit(app);
}

bool unstaged_changes(const App& app, const Command&) {
  const GitReady* ready = ready_snapshot(app.git);
  if (!ready || app.git.job_busy) return false;
  return !git::unstaged_entries(ready->status.entries).empty() ||
         !git::untracked_entries(ready->status.entries).empty();
}

bool git_paused(const App& app, const Command&) {
  return app.git.snapshot && std::holds_alternative<GitPaused>(*app.git.snapshot);
}

bool git_ready(const App& app, const Command&) {
  return ready_root(app.git) != nullptr;
}

}  // namespace enabled

namespace run {

Task toggle_git_panel(App& app, const Command&) {
  if (app.side_panel == SidePanel::Git) {
    app.side_panel.reset();
    return Task::none();
  }
  app.side_panel = SidePanel::Git;
  return refresh_git_panel(app, true);
}

Task git_dashboard(App& app, const Command&) {
  if (!app.screen.toggle(Page::ControlCenter)) {
    refresh_active_tab(app, app);
    return Task::none();
  }
  return Task::batch({refresh_git_panel(app, true), refresh_git_dashboard(app, true)});
}

Task remove_worktree(App& app, const Command& c) {
  remove_worktree_request(app, c.key());
  return Task::none();
}

Task git_commit(App& app, const Command&) {
  return app::git_commit(app);
}

Task git_stage_all(App& app, const Command&) {
  return app::git_stage_all(app);
}

Task git_unstage_all(App& app, const Command&) {
  return app::git_unstage_all(app);
}

Task git_trust(App& app, const Command&) {
  return git_trust_repository(app);
}

Task git_toggle_remote(App& app, const Command&) {
  git_toggle_remote_branches(app);
  return Task::none();
}

Task worktree_terminal(App& app, const Command& c) {
  if (auto folder = worktree_terminal_folder(app, c.key()))
    return new_tab_with_shell(app, app, std::nullopt, *folder);
  return Task::none();
}

// An open comparison refreshes too (the compare slice follows this command).
Task git_refresh(App& app, const Command&) {
  return Task::batch({refresh_git_panel(app, true), refresh_git_dashboard(app, true)});
}

Task git_history(App& app, const Command&) {
  return app::git_history(app);
}

}  // namespace run

}  // namespace brisklane::app
