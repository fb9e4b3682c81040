#include "app/git/handlers.hpp"

#include <utility>

#include "app/git/actions.hpp"
#include "app/terminals.hpp"
#include "fs/path_equal.hpp"

namespace brisklane::app {
namespace {

constexpr std::string_view kWorktreeRemoveFailed = "git did not remove the worktree: ";

// The git panel follows the work folder. It compares with the folder the
// shown snapshot was read for, not with the repository root: a terminal in a
// subfolder would otherwise start a refresh on every message.
Task follow_git_panel(App& app) {
  const std::filesystem::path folder = work_folder(app);
  if (app.git.snapshot && fs::paths_equal(app.git.snapshot->folder, folder)) return Task::none();
  if (app.git.pending_request && fs::paths_equal(*app.git.pending_request, folder))
    return Task::none();
  return refresh_git_panel(app, false);
}

}  // namespace

Task GitHandlers::operator()(msg::GitTick&) {
  return refresh_git_panel(app, false);
}

Task GitHandlers::operator()(msg::GitPanelLoaded&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::StagePaths&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::UnstagePaths&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::CommitEditorAction&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::GitJobDone&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::ShowDiff&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::DiffLoaded&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::HistoryLoaded&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::ShowCommit&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::CommitLoaded&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::ConfirmSwitchBranch&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::TrackBranch&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::CreateBranchSubmit&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::OpenChangedFile&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::GitDashboardLoaded&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::RemoveWorktreeConfirm&) {
  return Task::none();
}

Task GitHandlers::operator()(msg::CloseDiff&) {
  app.git.diff.reset();
  return Task::none();
}

Task GitHandlers::operator()(msg::CloseCommit&) {
  app.git.history.reset();
  return Task::none();
}

Task GitHandlers::operator()(msg::AskSwitchBranch& m) {
  app.git.switch_branch = std::move(m.branch);
  return Task::none();
}

Task GitHandlers::operator()(msg::CancelSwitchBranch&) {
  app.git.switch_branch.reset();
  return Task::none();
}

Task GitHandlers::operator()(msg::NewBranchNameChanged& m) {
  app.git.new_branch_name = std::move(m.name);
  return Task::none();
}

Task GitHandlers::operator()(msg::RemoveWorktreeCancel&) {
  app.remove_worktree_dialog.reset();
  return Task::none();
}

Task GitHandlers::operator()(msg::WorktreeRemoved& m) {
  if (m.error) {
    app.notice = std::string(kWorktreeRemoveFailed) + *m.error;
  } else if (app.notice && app.notice->rfind(kWorktreeRemoveFailed, 0) == 0) {
    app.notice.reset();
  }
  // The Git Control Center reload joins here with the git jobs.
  return Task::none();
}

Task GitHandlers::operator()(const msg::TaskFailed& m) {
  // The next tick starts a failed refresh again (see Settled).
  if (m.job == kGitPanelJob) app.git.pending_request.reset();
  if (m.job == kGitChangeJob) app.git.job_busy = false;
  if (m.job == kGitDashboardJob) app.git_dashboard.busy = false;
  return Task::none();
}

Task GitHandlers::operator()(const Settled& m) {
  // A failed job cleared the git request; the next tick starts it again, not
  // this update (a job failing at once would loop).
  if (m.failed) return Task::none();
  return follow_git_panel(app);
}

Task GitHandlers::operator()(const CommandRan& m) {
  switch (m.command.kind) {
    case CommandKind::TerminalGit:
      app.side_panel = SidePanel::Git;
      return refresh_git_panel(app, true);
    case CommandKind::CompareWorktrees:
      // The compare page picks its worktrees from a fresh panel.
      if (app.compare.open) return refresh_git_panel(app, true);
      return Task::none();
    default:
      return Task::none();
  }
}

}  // namespace brisklane::app
