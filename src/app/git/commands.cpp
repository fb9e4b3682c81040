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

Task toggle_git_panel(GitSlice& self, const App& app, const Command&) {
  if (app.side_panel == SidePanel::Git) return Task::now(msg::ShowSidePanel{std::nullopt});
  return Task::batch(
      {Task::now(msg::ShowSidePanel{SidePanel::Git}), refresh_git_panel(self, app, true, true)});
}

// Opening reads the panel and the page once the page shows (see the
// handlers' CommandRan); closing draws the tabs it uncovers.
Task git_dashboard(GitSlice&, const App& app, const Command&) {
  if (app.screen.shows(Page::ControlCenter))
    return Task::batch(
        {Task::now(msg::ShowPage{Page::None}), Task::now(msg::RefreshPanes{std::nullopt})});
  return Task::now(msg::ShowPage{Page::ControlCenter});
}

Task remove_worktree(GitSlice& self, const App& app, const Command& c) {
  remove_worktree_request(self, app, c.key());
  return Task::none();
}

Task git_commit(GitSlice& self, const App& app, const Command&) {
  return app::git_commit(self, app);
}

Task git_stage_all(GitSlice& self, const App& app, const Command&) {
  return app::git_stage_all(self, app);
}

Task git_unstage_all(GitSlice& self, const App& app, const Command&) {
  return app::git_unstage_all(self, app);
}

Task git_trust(GitSlice& self, const App& app, const Command&) {
  return git_trust_repository(self, app);
}

Task git_toggle_remote(GitSlice& self, const App&, const Command&) {
  git_toggle_remote_branches(self);
  return Task::none();
}

// A tab of the default shell in the worktree; with no shell at all, the
// workspace says so as a new tab would.
Task worktree_terminal(GitSlice&, const App& app, const Command& c) {
  auto folder = worktree_terminal_folder(app, c.key());
  if (!folder) return Task::none();
  std::optional<ShellProfile> profile = choose_profile(app, std::nullopt);
  if (!profile) return Task::now(msg::ShowWorkspaceMessage{std::string(kNoShellMessage)});
  return Task::now(msg::OpenTab{std::move(*profile), std::move(*folder), AgentKind::None});
}

// An open comparison refreshes too (the compare slice follows this command).
Task git_refresh(GitSlice& self, const App& app, const Command&) {
  return Task::batch({refresh_git_panel(self, app, true), refresh_git_dashboard(self, app, true)});
}

Task git_history(GitSlice& self, const App& app, const Command&) {
  return app::git_history(self, app);
}

}  // namespace run

}  // namespace brisklane::app
