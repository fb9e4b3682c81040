/*
 * Starts git work as jobs and applies what they bring back to the git slice. A refresh yields a
 * snapshot, and applying it gives the dashboard loader its chance to run; a finished change forces
 * a new refresh, so its effect arrives by the same path. The flags job_busy and page.busy allow
 * one change and one dashboard load at a time, while panel refreshes may overlap and are told
 * apart by folder and sequence number. Jobs work on their own copies, because the slice can change
 * while they run.
 */
#include "app/git/actions.hpp"

#include <algorithm>
#include <string_view>

#include "app/panes/operations.hpp"
#include "base/utf8.hpp"
#include "fs/path_equal.hpp"
#include "git/paths.hpp"
#include "git/text.hpp"
#include "log/log.hpp"

namespace brisklane::app {
namespace {

Message failed(std::string_view job) {
  return msg::TaskFailed{job};
}

// Two snapshots without a ready repository count as the same, and so does a missing old one beside
// a new one that is not ready. Ready on one side only is a difference; ready on both sides
// compares the roots.
bool same_repository(const std::optional<GitSnapshot>& a, const GitSnapshot& b) {
  const auto* ra = a ? std::get_if<GitReady>(&*a) : nullptr;
  const auto* rb = std::get_if<GitReady>(&b);
  if (!ra && !rb) return true;
  return ra && rb && fs::paths_equal(ra->root, rb->root);
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += " | ";
    out += line;
  }
  return out;
}

// One event for each change of the shown snapshot's variant or root.
void log_snapshot_change(const std::optional<GitSnapshot>& old, const GitSnapshot& now,
                         const std::filesystem::path& folder) {
  if (old && old->index() == now.index()) {
    // These two variants carry no root, and root_of would throw on them. The equal index tested
    // above means that both snapshots are of the same variant.
    if (std::holds_alternative<GitNotRepository>(now) || std::holds_alternative<GitFailed>(now))
      return;
    const auto root_of = [](const GitSnapshot& s) {
      if (const auto* p = std::get_if<GitPaused>(&s)) return p->root;
      return std::get<GitReady>(s).root;
    };
    if (fs::paths_equal(root_of(*old), root_of(now))) return;
  }
  if (std::holds_alternative<GitNotRepository>(now)) {
    log::info(kGitLogTarget, "git panel: not a repository: {}", folder.string());
  } else if (const auto* p = std::get_if<GitPaused>(&now)) {
    log::info(kGitLogTarget, "git panel: paused at {}: {}", p->root.string(), joined(p->programs));
  } else if (const auto* f = std::get_if<GitFailed>(&now)) {
    std::vector<std::string> lines;
    // A message of several lines becomes one event: "a", an empty line and "b" are logged as "a |
    // b".
    for (auto line : git::split(f->message, '\n'))
      if (!line.empty()) lines.emplace_back(line);
    log::info(kGitLogTarget, "git panel: failed: {}", joined(lines));
  } else {
    log::info(kGitLogTarget, "git panel: ready at {}", std::get<GitReady>(now).root.string());
  }
}

std::vector<std::string> paths_of(const std::vector<const git::FileChange*>& entries) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const auto* e : entries) out.push_back(e->path);
  return out;
}

}  // namespace

Task start_git_panel_job(GitSlice& self, const App& app, std::filesystem::path folder,
                         std::optional<std::filesystem::path> known_root, bool panel_shown) {
  GitPanelRequest request;
  // A copy, because `folder` itself is moved into pending_request below.
  request.folder = folder;
  request.trusted_roots = self.git.trusted_roots;
  request.known_root = std::move(known_root);
  request.panel_visible = panel_shown || app.side_panel == SidePanel::Git;
  // Grows with each start, so apply_git_panel_refresh can tell a late result from a newer one.
  request.sequence = self.git.next_sequence++;
  // The earlier job is not cancelled. Its result still arrives and is then judged by its folder
  // and sequence.
  self.git.pending_request = std::move(folder);
  return Task::job(
      [request = std::move(request)]() mutable -> Message {
        return msg::GitPanelLoaded{git_panel_job(std::move(request))};
      },
      [](const std::string&) { return failed(kGitPanelJob); });
}

Task refresh_git_panel(GitSlice& self, const App& app, bool force, bool panel_shown) {
  // An unforced refresh gives way to one in flight, whichever folder that is for; a forced one
  // starts anyway.
  if (!force && self.git.pending_request) return Task::none();
  std::filesystem::path folder = work_folder(app);
  std::optional<std::filesystem::path> known;
  // The known root is passed on only while the shown snapshot was read for this same folder. After
  // a move to another folder it could name the wrong repository.
  if (const auto* root = ready_root(self.git);
      root && self.git.shown_folder && fs::paths_equal(*self.git.shown_folder, folder))
    known = *root;
  return start_git_panel_job(self, app, std::move(folder), std::move(known), panel_shown);
}

Task apply_git_panel_refresh(GitSlice& self, const App& app, GitPanelRefresh& refresh) {
  GitPanelState& git = self.git;
  // Cleared before the early returns, since a discarded result would otherwise leave the request
  // pending and block unforced refreshes. A result for a different folder leaves it alone.
  if (git.pending_request && fs::paths_equal(*git.pending_request, refresh.folder))
    git.pending_request.reset();
  if (!fs::paths_equal(work_folder(app), refresh.folder)) return Task::none();
  // If results 4 and 5 for one folder arrive in reverse, 5 sets applied_sequence and 4 is dropped
  // here. An equal number is not older and passes.
  if (git.shown_folder && fs::paths_equal(*git.shown_folder, refresh.folder) &&
      refresh.sequence < git.applied_sequence)
    return Task::none();
  // The last result, the branch switch and the branch list belong to the old repository and must
  // not appear beside the new one. New branches are stored further down, after this reset.
  if (!same_repository(git.snapshot, refresh.snapshot)) {
    git.last_result.reset();
    git.switch_branch.reset();
    git.branches.reset();
  }
  log_snapshot_change(git.snapshot, refresh.snapshot, refresh.folder);
  // The refresh is moved from here on, so the comparison and the log entry above have to come
  // first.
  git.shown_folder = std::move(refresh.folder);
  git.applied_sequence = refresh.sequence;
  git.snapshot = std::move(refresh.snapshot);
  // A refresh without these parts leaves the earlier values in place, as long as the repository is
  // ready.
  if (refresh.recent) git.recent = std::move(refresh.recent);
  if (refresh.branches) git.branches = std::move(refresh.branches);
  if (!std::holds_alternative<GitReady>(*git.snapshot)) {
    git.recent.reset();
    git.branches.reset();
  }
  return refresh_git_dashboard(self, app, false);
}

Task git_job_task(GitSlice& self, const App&, GitChange change) {
  const GitReady* ready = ready_snapshot(self.git);
  if (!ready || self.git.job_busy) return Task::none();
  self.git.job_busy = true;
  // The result carries only text, so these flags tell apply_git_change which input to clear.
  self.git.committing = std::holds_alternative<GitCommit>(change);
  self.git.creating_branch = std::holds_alternative<GitCreate>(change);
  GitChangeRequest request{std::move(change), ready->root, ready->status.branch.oid.has_value()};
  return Task::job(
      [request = std::move(request)]() mutable -> Message {
        return msg::GitJobDone{git_change_job(std::move(request))};
      },
      [](const std::string&) { return failed(kGitChangeJob); });
}

Task apply_git_change(GitSlice& self, const App& app, Result<std::string>& result) {
  GitPanelState& git = self.git;
  git.job_busy = false;
  // Typed text is dropped only on success; after a failed commit or branch creation it stays for
  // another try.
  if (result.ok()) {
    if (git.committing) git.commit_message = {};
    if (git.creating_branch) git.new_branch_name.clear();
  }
  git.committing = false;
  git.creating_branch = false;
  log::info(kGitLogTarget, "git change: {}", result.ok() ? result.value() : result.error());
  git.last_result = std::move(result);
  // Forced, because a refresh already in flight may have read the state before the change. A
  // failed change is followed by a refresh too.
  return refresh_git_panel(self, app, true);
}

namespace {

bool same_status(const git::GitStatus& a, const git::GitStatus& b) {
  return a.entries == b.entries && a.branch == b.branch;
}

}  // namespace

Task refresh_git_dashboard(GitSlice& self, const App& app, bool force) {
  GitDashboardState& page = self.git_dashboard;
  if (!app.screen.shows(Page::ControlCenter)) return Task::none();
  // Forced requests made during a load collapse into one reload, which apply_git_dashboard starts.
  // An unforced one is dropped without clearing a forced one that waits.
  if (page.busy) {
    page.refresh_pending = page.refresh_pending || force;
    return Task::none();
  }
  const GitReady* ready = ready_snapshot(self.git);
  if (!ready) return Task::none();
  // Root, status and age must all fit to keep the record. One loaded 4 s ago at the same status
  // stays, at 12 s it is loaded again, and a changed entry list reloads it at any age.
  if (!force && page.data && fs::paths_equal(page.data->root, ready->root) && page.status &&
      same_status(*page.status, ready->status)) {
    const auto age = std::chrono::steady_clock::now() - page.data->loaded_at;
    // A clock that went backwards counts as fresh.
    if (age < std::chrono::seconds(10)) return Task::none();
  }
  page.busy = true;
  // Stored at the start, not with the result: if the status changes while the job runs, the next
  // unforced request after it sees the difference and loads again.
  page.status = ready->status;
  return Task::job(
      [root = ready->root, trusted = self.git.trusted_roots]() mutable -> Message {
        return msg::GitDashboardLoaded{dashboard_job(std::move(root), std::move(trusted))};
      },
      [](const std::string&) { return failed(kGitDashboardJob); });
}

Task apply_git_dashboard(GitSlice& self, const App& app, DashboardData& data) {
  GitDashboardState& page = self.git_dashboard;
  // Has to be cleared before the refresh below, which would otherwise only mark itself as pending
  // again.
  page.busy = false;
  // Stored even when the repository changed meanwhile: the view shows a
  // record only beside the snapshot of its own root.
  page.data = std::move(data);
  if (!page.refresh_pending) return Task::none();
  page.refresh_pending = false;
  return refresh_git_dashboard(self, app, true);
}

// The pointer refers into the app's own record, so it must not be kept across an update that
// replaces the data.
const DashboardData* shown_dashboard(const App& app) {
  const GitReady* ready = ready_snapshot(app.git);
  const auto& data = app.git_dashboard.data;
  if (!ready || !data || !fs::paths_equal(data->root, ready->root)) return nullptr;
  return &*data;
}

bool can_commit(const App& app) {
  const GitReady* ready = ready_snapshot(app.git);
  if (!ready || app.git.job_busy) return false;
  // Trimmed only for this test: a message of nothing but blanks counts as empty, while git_commit
  // passes the text on as typed.
  if (base::trim_unicode_space(app.git.commit_message.text).empty()) return false;
  const auto& entries = ready->status.entries;
  if (!git::conflicted_entries(entries).empty()) return false;
  return !git::staged_entries(entries).empty();
}

Task git_commit(GitSlice& self, const App& app) {
  if (!can_commit(app)) return Task::none();
  return git_job_task(self, app, GitCommit{self.git.commit_message.text});
}

// Puts the unstaged changes and the untracked files into one request, because only one change can
// run at a time. With neither, no job starts and job_busy stays clear.
Task git_stage_all(GitSlice& self, const App& app) {
  const GitReady* ready = ready_snapshot(self.git);
  if (!ready) return Task::none();
  auto paths = paths_of(git::unstaged_entries(ready->status.entries));
  auto untracked = paths_of(git::untracked_entries(ready->status.entries));
  paths.insert(paths.end(), untracked.begin(), untracked.end());
  if (paths.empty()) return Task::none();
  return git_job_task(self, app, GitStage{std::move(paths)});
}

Task git_unstage_all(GitSlice& self, const App& app) {
  const GitReady* ready = ready_snapshot(self.git);
  if (!ready) return Task::none();
  auto paths = paths_of(git::staged_entries(ready->status.entries));
  if (paths.empty()) return Task::none();
  return git_job_task(self, app, GitUnstage{std::move(paths)});
}

// Works only from a paused snapshot. The root is added to the list that each panel request copies,
// and the forced refresh hands the longer list to a job at once. A root already listed is not
// added twice.
Task git_trust_repository(GitSlice& self, const App& app) {
  GitPanelState& git = self.git;
  if (!git.snapshot) return Task::none();
  const auto* paused = std::get_if<GitPaused>(&*git.snapshot);
  if (!paused) return Task::none();
  const bool known =
      std::any_of(git.trusted_roots.begin(), git.trusted_roots.end(),
                  [&](const std::filesystem::path& t) { return fs::paths_equal(t, paused->root); });
  if (!known) git.trusted_roots.push_back(paused->root);
  return refresh_git_panel(self, app, true);
}

Task git_history(GitSlice& self, const App&) {
  const std::filesystem::path* root = ready_root(self.git);
  if (!root) return Task::none();
  // Replaced before the job starts, so an earlier history does not stay while the new one loads.
  // It also gives show_commit a view to write to.
  self.git.history = HistoryView{};
  return Task::job([root = *root]() -> Message { return msg::HistoryLoaded{history_job(root)}; },
                   [](const std::string&) { return failed(kGitHistoryJob); });
}

Task show_diff(GitSlice& self, const App&, std::string path, DiffMode mode) {
  const std::filesystem::path* root = ready_root(self.git);
  if (!root) return Task::none();
  // Copies the path, since the job below takes it by move. The result brings path and mode back,
  // which lets it be matched with the view.
  self.git.diff = DiffView{path, mode, std::nullopt, 0};
  return Task::job(
      [root = *root, path = std::move(path), mode]() mutable -> Message {
        // Kept as its own statement: braces are evaluated left to right, so inside the message the
        // path would already be moved from when the job reads it.
        auto diff = diff_file_job(root, path, mode);
        return msg::DiffLoaded{std::move(path), mode, std::move(diff)};
      },
      [](const std::string&) { return failed(kGitDiffJob); });
}

Task show_commit(GitSlice& self, const App&, std::string hash) {
  const std::filesystem::path* root = ready_root(self.git);
  // Commit details live inside the history view, so without an open one there is nowhere to put
  // them.
  if (!root || !self.git.history) return Task::none();
  // The hash asked for is kept and the old details are dropped, so the previous commit does not
  // appear under the new hash while it loads.
  self.git.history->commit_asked = hash;
  self.git.history->commit.reset();
  return Task::job(
      [root = *root, hash = std::move(hash)]() mutable -> Message {
        auto details = show_commit_job(root, hash);
        return msg::CommitLoaded{std::move(hash), std::move(details)};
      },
      [](const std::string&) { return failed(kGitCommitJob); });
}

Task open_changed_file(const App& app, const std::string& path) {
  const std::filesystem::path* root = ready_root(app.git);
  if (!root) return Task::none();
  // The path comes from a message any widget can send: only a plain
  // relative path that stays inside the repository is opened.
  bool plain = !path.empty() && path.front() != '/' && path.find('\0') == std::string::npos;
  // Whole names are compared: "a/../b" is refused, while "a..b/c" passes this test.
  if (plain)
    for (auto name : git::split(path, '/'))
      if (name == "..") plain = false;
  std::optional<std::filesystem::path> joined;
  if (plain) joined = git::join_repo_path(*root, path);
  if (!joined)
    return Task::now(msg::ShowNotice{"Not opened: " + path + " is outside the repository."});
  return Task::message(msg::Viewer{ViewerMessage{std::move(*joined)}});
}

void git_toggle_remote_branches(GitSlice& self) {
  self.git.show_remote_branches = !self.git.show_remote_branches;
}

namespace {

// Finds a worktree by the key of its path, which does not depend on its place in the list.
// `position` may be null and is written only on a match; the returned pointer refers into the
// dashboard record.
const WorktreeEntry* worktree_by_key(const App& app, std::uint64_t key, std::size_t* position) {
  const auto& data = app.git_dashboard.data;
  if (!data || !data->worktrees.ok()) return nullptr;
  const auto& list = data->worktrees.value();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (git::path_key(list[i].worktree.path) != key) continue;
    if (position) *position = i;
    return &list[i];
  }
  return nullptr;
}

}  // namespace

std::vector<std::filesystem::path> terminal_folders(const App& app) {
  std::vector<std::filesystem::path> out;
  for (const auto& [id, pane] : app.terminals)
    if (auto folder = pane_cwd(pane)) out.push_back(std::move(*folder));
  return out;
}

std::optional<RemoveWorktreeDialog> remove_worktree_dialog_for(const App& app,
                                                               std::uint64_t worktree_key) {
  // Removing runs git: never for a paused or failed repository, nor for a
  // record of another one than the panel shows.
  const DashboardData* data = shown_dashboard(app);
  if (!data) return std::nullopt;
  std::size_t position = 0;
  const WorktreeEntry* entry = worktree_by_key(app, worktree_key, &position);
  if (!entry) return std::nullopt;
  const git::Worktree& wt = entry->worktree;
  // Git lists the main worktree first, so position 0 stands for it. The path test covers the
  // panel's own worktree, which can be a linked one further down the list.
  if (position == 0 || git::slash_path(wt.path) == git::slash_path(data->root)) return std::nullopt;
  if (wt.bare || wt.locked) return std::nullopt;
  if (!std::holds_alternative<WorktreeCurrent>(entry->state) &&
      !std::holds_alternative<WorktreeRead>(entry->state))
    return std::nullopt;
  // Holds one folder for each worktree in the list's order, so the index found for a terminal can
  // be compared with `position`.
  std::vector<std::filesystem::path> folders;
  const auto& list = data->worktrees.value();
  folders.reserve(list.size());
  for (const auto& e : list) folders.emplace_back(e.worktree.path);
  for (const auto& folder : terminal_folders(app))
    if (git::worktree_containing(folder, folders) == position) return std::nullopt;
  return RemoveWorktreeDialog{data->root, wt.path, wt.branch};
}

void remove_worktree_request(GitSlice& self, const App& app, std::uint64_t worktree_key) {
  if (auto dialog = remove_worktree_dialog_for(app, worktree_key))
    self.remove_worktree_dialog = std::move(*dialog);
}

Task confirm_remove_worktree(GitSlice& self, const App&) {
  if (!self.remove_worktree_dialog) return Task::none();
  // Taken out and cleared before the checks, so the dialog closes whatever follows and a second
  // confirmation does nothing.
  RemoveWorktreeDialog dialog = std::move(*self.remove_worktree_dialog);
  self.remove_worktree_dialog.reset();
  // The repository may have been paused since the dialog opened.
  const std::filesystem::path* root = ready_root(self.git);
  if (!root || !fs::paths_equal(*root, dialog.root)) return Task::none();
  return Task::job(
      [dialog = std::move(dialog)]() -> Message {
        return msg::WorktreeRemoved{remove_worktree_job(dialog.root, dialog.folder)};
      },
      [](const std::string&) { return failed(kGitWorktreeRemoveJob); });
}

std::optional<std::filesystem::path> worktree_terminal_folder(const App& app,
                                                              std::uint64_t worktree_key) {
  // A terminal needs a folder to start in, which a bare, missing or non-local worktree does not
  // offer. Locked ones are accepted here, unlike for removal.
  const WorktreeEntry* entry = worktree_by_key(app, worktree_key, nullptr);
  if (!entry || entry->worktree.bare) return std::nullopt;
  if (std::holds_alternative<WorktreeFolderMissing>(entry->state) ||
      std::holds_alternative<WorktreeNotLocal>(entry->state))
    return std::nullopt;
  return std::filesystem::path(entry->worktree.path);
}

}  // namespace brisklane::app
