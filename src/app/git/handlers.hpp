/*
 * Maps each git message to a change of the git slice and to the Task that must run next, the
 * message's type selecting the call operator. A request such as ShowDiff starts work, and its
 * answer comes back later as a message of its own, here DiffLoaded. Answers are checked against
 * the open view, because the user may have closed it or moved on meanwhile.
 */
#pragma once
// The git panel, its overlays and the Git Control Center. The handlers
// change only the git record; notices, pages and tabs are asked for.

#include <string_view>

#include "app/app.hpp"
#include "app/git/actions.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"

namespace brisklane::app {

struct GitHandlers {
  using Record = GitSlice;
  // Both members are references, so the slice and the app must outlive the handler.
  GitSlice& self;
  const App& app;
  Task operator()(msg::GitTick&);
  Task operator()(msg::GitPanelLoaded&);
  Task operator()(msg::StagePaths&);
  Task operator()(msg::UnstagePaths&);
  Task operator()(msg::CommitEditorAction&);
  Task operator()(msg::GitJobDone&);
  Task operator()(msg::ShowDiff&);
  Task operator()(msg::DiffLoaded&);
  Task operator()(msg::HistoryLoaded&);
  Task operator()(msg::ShowCommit&);
  Task operator()(msg::CommitLoaded&);
  Task operator()(msg::ConfirmSwitchBranch&);
  Task operator()(msg::TrackBranch&);
  Task operator()(msg::CreateBranchSubmit&);
  Task operator()(msg::OpenChangedFile&);
  Task operator()(msg::GitDashboardLoaded&);
  Task operator()(msg::RemoveWorktreeConfirm&);
  Task operator()(msg::CloseDiff&);
  Task operator()(msg::CloseCommit&);
  Task operator()(msg::AskSwitchBranch& m);
  Task operator()(msg::CancelSwitchBranch&);
  Task operator()(msg::NewBranchNameChanged& m);
  Task operator()(msg::RemoveWorktreeCancel&);
  Task operator()(msg::WorktreeRemoved& m);
  // Clears the in-flight mark of the job that failed; a `job_busy` left set would keep the panel's
  // change buttons idle.
  Task operator()(const msg::TaskFailed& m);
  Task operator()(const Settled& m);
  Task operator()(const CommandRan& m);
};

}  // namespace brisklane::app
