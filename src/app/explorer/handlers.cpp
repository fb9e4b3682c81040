#include "app/explorer/handlers.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brisklane::app {

Task ExplorerHandlers::operator()(msg::ExplorerListed&) {
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::ExplorerPollTick&) {
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::ExplorerPollDone&) {
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::GoToFolderSubmit&) {
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::GoToFolderChecked&) {
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::ExplorerSelect&) {
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::ExplorerToggle&) {
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::ExplorerActivate&) {
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::ExplorerScrolled& m) {
  const ScrollViewport& v = m.viewport;
  float range = std::max(0.0f, v.content_height - v.viewport_height);
  float offset = std::isfinite(v.offset_y) ? v.offset_y : 0.0f;
  app.explorer_scroll_offset = std::clamp(offset, 0.0f, range);
  app.explorer_viewport_height = std::max(0.0f, v.viewport_height);
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::GoToFolderInput& m) {
  if (app.go_to_folder) {
    app.go_to_folder->text = std::move(m.text);
    app.go_to_folder->error.reset();
  }
  return Task::none();
}

Task ExplorerHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kExplorerPollJob) app.explorer_poll_busy = false;
  return Task::none();
}

}  // namespace brisklane::app
