#include "app/viewer/commands.hpp"

namespace brisklane::app::run {

Task toggle_viewer(App& app, const Command&) {
  app.viewer.shown = !app.viewer.shown;
  if (!app.viewer.shown) app.screen.focus.viewer = false;
  return Task::none();
}

}  // namespace brisklane::app::run
