#include "app/compare/handlers.hpp"

#include "app/compare/actions.hpp"

namespace brisklane::app {

Task CompareHandlers::operator()(msg::CompareLoaded&) {
  return Task::none();
}

Task CompareHandlers::operator()(msg::ComparePickA&) {
  return Task::none();
}

Task CompareHandlers::operator()(msg::ComparePickB&) {
  return Task::none();
}

Task CompareHandlers::operator()(msg::CompareSelectFile&) {
  return Task::none();
}

Task CompareHandlers::operator()(msg::CompareFileLoaded&) {
  return Task::none();
}

Task CompareHandlers::operator()(msg::CompareTestCommandChanged&) {
  return Task::none();
}

Task CompareHandlers::operator()(msg::CompareEditorAction&) {
  return Task::none();
}

Task CompareHandlers::operator()(msg::FastTick&) {
  return Task::none();
}

Task CompareHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kCompareJob) app.compare.busy = false;
  return Task::none();
}

Task CompareHandlers::operator()(const CommandRan& m) {
  // A git refresh asked for by the user refreshes an open comparison too.
  if (m.command.kind == CommandKind::GitRefresh && app.compare.open)
    return start_compare_job(app);
  return Task::none();
}

}  // namespace brisklane::app
