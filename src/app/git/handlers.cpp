#include "app/git/handlers.hpp"

#include <utility>

#include "app/git/actions.hpp"
#include "app/panes/operations.hpp"
#include "base/utf8.hpp"
#include "fs/path_equal.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kWorktreeRemoveFailed = "git did not remove the worktree: ";

// The git panel follows the work folder. It compares with the folder the
// shown snapshot was read for, not with the repository root: a terminal in a
// subfolder would otherwise start a refresh on every message.
Task follow_git_panel(GitSlice& self, const App& app) {
  // Until the first read (the first tick, or a git command) there is no
  // panel state to keep current.
  if (!self.git.snapshot && !self.git.pending_request) return Task::none();
  std::filesystem::path folder = work_folder(app);
  if (self.git.shown_folder && fs::paths_equal(*self.git.shown_folder, folder)) return Task::none();
  if (self.git.pending_request && fs::paths_equal(*self.git.pending_request, folder))
    return Task::none();
  return start_git_panel_job(self, app, std::move(folder), std::nullopt);
}

}  // namespace

Task GitHandlers::operator()(msg::GitTick&) {
  return refresh_git_panel(self, app, false);
}

Task GitHandlers::operator()(msg::GitPanelLoaded& m) {
  return apply_git_panel_refresh(self, app, m.refresh);
}

Task GitHandlers::operator()(msg::StagePaths& m) {
  if (m.paths.empty()) return Task::none();
  return git_job_task(self, app, GitStage{std::move(m.paths)});
}

Task GitHandlers::operator()(msg::UnstagePaths& m) {
  if (m.paths.empty()) return Task::none();
  return git_job_task(self, app, GitUnstage{std::move(m.paths)});
}

Task GitHandlers::operator()(msg::CommitEditorAction& m) {
  ui::apply(self.git.commit_message, m.action);
  return Task::none();
}

Task GitHandlers::operator()(msg::GitJobDone& m) {
  return apply_git_change(self, app, m.result);
}

Task GitHandlers::operator()(msg::ShowDiff& m) {
  return show_diff(self, app, std::move(m.path), m.mode);
}

Task GitHandlers::operator()(msg::DiffLoaded& m) {
  auto& view = self.git.diff;
  if (!view || view->path != m.path || view->mode != m.mode) return Task::none();
  view->diff = std::move(m.diff);
  view->top = 0;
  return Task::none();
}

Task GitHandlers::operator()(msg::HistoryLoaded& m) {
  const std::filesystem::path* root = ready_root(self.git);
  if (!self.git.history || !root || !fs::paths_equal(*root, m.history.root)) return Task::none();
  self.git.history->history = std::move(m.history);
  return Task::none();
}

Task GitHandlers::operator()(msg::ShowCommit& m) {
  return show_commit(self, app, std::move(m.hash));
}

Task GitHandlers::operator()(msg::CommitLoaded& m) {
  auto& view = self.git.history;
  if (!view || view->commit_asked != m.hash) return Task::none();
  view->commit = std::move(m.details);
  return Task::none();
}

Task GitHandlers::operator()(msg::ConfirmSwitchBranch&) {
  if (!self.git.switch_branch || self.git.job_busy) return Task::none();
  std::string branch = std::move(*self.git.switch_branch);
  self.git.switch_branch.reset();
  return git_job_task(self, app, GitSwitch{std::move(branch)});
}

Task GitHandlers::operator()(msg::TrackBranch& m) {
  return git_job_task(self, app, GitTrack{std::move(m.remote_branch)});
}

Task GitHandlers::operator()(msg::CreateBranchSubmit&) {
  const std::string name(base::trim_unicode_space(self.git.new_branch_name));
  if (name.empty()) return Task::none();
  return git_job_task(self, app, GitCreate{name});
}

Task GitHandlers::operator()(msg::OpenChangedFile& m) {
  return open_changed_file(app, m.path);
}

Task GitHandlers::operator()(msg::GitDashboardLoaded& m) {
  return apply_git_dashboard(self, app, m.dashboard);
}

Task GitHandlers::operator()(msg::RemoveWorktreeConfirm&) {
  return confirm_remove_worktree(self, app);
}

Task GitHandlers::operator()(msg::CloseDiff&) {
  self.git.diff.reset();
  return Task::none();
}

Task GitHandlers::operator()(msg::CloseCommit&) {
  self.git.history.reset();
  return Task::none();
}

Task GitHandlers::operator()(msg::AskSwitchBranch& m) {
  self.git.switch_branch = std::move(m.branch);
  return Task::none();
}

Task GitHandlers::operator()(msg::CancelSwitchBranch&) {
  self.git.switch_branch.reset();
  return Task::none();
}

Task GitHandlers::operator()(msg::NewBranchNameChanged& m) {
  self.git.new_branch_name = std::move(m.name);
  return Task::none();
}

Task GitHandlers::operator()(msg::RemoveWorktreeCancel&) {
  self.remove_worktree_dialog.reset();
  return Task::none();
}

Task GitHandlers::operator()(msg::WorktreeRemoved& m) {
  Task task = refresh_git_dashboard(self, app, true);
  if (m.error) {
    task.append(Task::now(msg::ShowNotice{std::string(kWorktreeRemoveFailed) + *m.error}));
  } else if (app.notice && app.notice->rfind(kWorktreeRemoveFailed, 0) == 0) {
    task.append(Task::now(msg::DismissNotice{}));
  }
  return task;
}

Task GitHandlers::operator()(const msg::TaskFailed& m) {
  // The next tick starts a failed refresh again (see Settled).
  if (m.job == kGitPanelJob) self.git.pending_request.reset();
  if (m.job == kGitChangeJob) self.git.job_busy = false;
  if (m.job == kGitDashboardJob) self.git_dashboard.busy = false;
  return Task::none();
}

Task GitHandlers::operator()(const Settled& m) {
  // A failed job cleared the git request; the next tick starts it again, not
  // this update (a job failing at once would loop).
  if (m.failed) return Task::none();
  return follow_git_panel(self, app);
}

Task GitHandlers::operator()(const CommandRan& m) {
  switch (m.command.kind) {
    case CommandKind::TerminalGit:
      return Task::batch({Task::now(msg::ShowSidePanel{SidePanel::Git}),
                          refresh_git_panel(self, app, true, true)});
    case CommandKind::GitDashboard:
      // Opened: read the panel and the page now that it shows.
      if (!app.screen.shows(Page::ControlCenter)) return Task::none();
      return Task::batch(
          {refresh_git_panel(self, app, true), refresh_git_dashboard(self, app, true)});
    case CommandKind::CompareWorktrees:
      // The compare page picks its worktrees from a fresh panel.
      if (app.screen.shows(Page::Compare)) return refresh_git_panel(self, app, true);
      return Task::none();
    default:
      return Task::none();
  }
}

}  // namespace brisklane::app
