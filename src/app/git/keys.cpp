/*
 * Handles the keyboard for the git overlays and the dashboard page, pairing a test for "is it
 * open" with a function that acts on Escape, or also on Enter for the worktree dialog, and answers
 * other keys with a plain done.
 */
#include "app/git/keys.hpp"

namespace brisklane::app {
namespace {

using N = ui::NamedKey;

}  // namespace

bool remove_worktree_open(const App& app) {
  return app.remove_worktree_dialog.has_value();
}

KeyResult remove_worktree_key(GitSlice&, const App&, const msg::KeyEvent& key) {
  if (key.key == N::Enter) return KeyResult::send(msg::RemoveWorktreeConfirm{});
  if (key.key == N::Escape) return KeyResult::send(msg::RemoveWorktreeCancel{});
  return KeyResult::done();
}

bool diff_open(const App& app) {
  return app.git.diff.has_value();
}

KeyResult diff_key(GitSlice& self, const App&, const msg::KeyEvent& key) {
  // A DiffLoaded message arriving after this finds no view and is dropped.
  if (key.key == N::Escape) self.git.diff.reset();
  return KeyResult::done();
}

bool history_open(const App& app) {
  return app.git.history.has_value();
}

KeyResult history_key(GitSlice& self, const App&, const msg::KeyEvent& key) {
  if (key.key == N::Escape) self.git.history.reset();
  return KeyResult::done();
}

bool git_dashboard_open(const App& app) {
  return app.screen.shows(Page::ControlCenter);
}

KeyResult git_dashboard_key(GitSlice&, const App&, const msg::KeyEvent& key) {
  // The command toggles the page, so the one that opened it also closes it.
  if (key.key == N::Escape) return KeyResult::run(Command(CommandKind::GitDashboard));
  return KeyResult::done();
}

}  // namespace brisklane::app
