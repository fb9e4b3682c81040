/*
 * Applies the compare page's messages to its slice and returns the work that follows from them.
 * Finished jobs hand over their results, while picks and file selections start new ones. The fast
 * tick drives the rest: typing queued test commands, reading test states and starting a comparison
 * once one is due.
 */
#include "app/compare/handlers.hpp"

#include <chrono>
#include <utility>

#include "app/compare/actions.hpp"

namespace brisklane::app {

Task CompareHandlers::operator()(msg::CompareLoaded& m) {
  return apply_compare_result(self, std::move(m.result));
}

Task CompareHandlers::operator()(msg::ComparePickA& m) {
  if (!m.choice.folder) return Task::none();
  return choose_worktree(self, app, true, *m.choice.folder);
}

Task CompareHandlers::operator()(msg::ComparePickB& m) {
  if (!m.choice.folder) return Task::none();
  return choose_worktree(self, app, false, *m.choice.folder);
}

Task CompareHandlers::operator()(msg::CompareSelectFile& m) {
  return start_side_by_side(self, m.path, true);
}

Task CompareHandlers::operator()(msg::CompareFileLoaded& m) {
  apply_compare_file(self, std::move(m.comparison));
  return Task::none();
}

Task CompareHandlers::operator()(msg::CompareTestCommandChanged& m) {
  self.compare.test_command = std::move(m.command);
  self.compare.test_command_edited = true;
  return Task::none();
}

Task CompareHandlers::operator()(msg::CompareEditorAction& m) {
  ui::apply(self.compare.prompt, m.action);
  return Task::none();
}

Task CompareHandlers::operator()(msg::FastTick&) {
  const auto now = std::chrono::steady_clock::now();
  Task typed = type_pending_test_commands(self, app, now);
  refresh_test_states(self, app);
  // The typing task is returned even when no comparison starts, or the queued typing would be
  // lost.
  if (!app.screen.shows(Page::Compare) || self.compare.busy || !compare_due(app, now)) return typed;
  typed.append(start_compare_job(self, app));
  return typed;
}

Task CompareHandlers::operator()(const msg::TaskFailed& m) {
  // The tick starts nothing while busy is set, so a failed job that left it set would stop the
  // periodic comparisons.
  if (m.job == kCompareJob) self.compare.busy = false;
  return Task::none();
}

Task CompareHandlers::operator()(const CommandRan& m) {
  // A git refresh asked for by the user refreshes an open comparison too.
  if (m.command.kind == CommandKind::GitRefresh && app.screen.shows(Page::Compare))
    return start_compare_job(self, app);
  return Task::none();
}

}  // namespace brisklane::app
