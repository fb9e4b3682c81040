#include "app/compare/handlers.hpp"

#include <chrono>
#include <utility>

#include "app/compare/actions.hpp"

namespace brisklane::app {

Task CompareHandlers::operator()(msg::CompareLoaded& m) {
  return apply_compare_result(app, std::move(m.result));
}

Task CompareHandlers::operator()(msg::ComparePickA& m) {
  if (!m.choice.folder) return Task::none();
  return choose_worktree(app, true, *m.choice.folder);
}

Task CompareHandlers::operator()(msg::ComparePickB& m) {
  if (!m.choice.folder) return Task::none();
  return choose_worktree(app, false, *m.choice.folder);
}

Task CompareHandlers::operator()(msg::CompareSelectFile& m) {
  return start_side_by_side(app, m.path, true);
}

Task CompareHandlers::operator()(msg::CompareFileLoaded& m) {
  apply_compare_file(app, std::move(m.comparison));
  return Task::none();
}

Task CompareHandlers::operator()(msg::CompareTestCommandChanged& m) {
  app.compare.test_command = std::move(m.command);
  app.compare.test_command_edited = true;
  return Task::none();
}

Task CompareHandlers::operator()(msg::CompareEditorAction& m) {
  ui::apply(app.compare.prompt, m.action);
  return Task::none();
}

Task CompareHandlers::operator()(msg::FastTick&) {
  const auto now = std::chrono::steady_clock::now();
  type_pending_test_commands(app, now);
  refresh_test_states(app);
  if (!app.screen.shows(Page::Compare) || app.compare.busy) return Task::none();
  if (!compare_due(app, now)) return Task::none();
  return start_compare_job(app);
}

Task CompareHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kCompareJob) app.compare.busy = false;
  return Task::none();
}

Task CompareHandlers::operator()(const CommandRan& m) {
  // A git refresh asked for by the user refreshes an open comparison too.
  if (m.command.kind == CommandKind::GitRefresh && app.screen.shows(Page::Compare))
    return start_compare_job(app);
  return Task::none();
}

}  // namespace brisklane::app
