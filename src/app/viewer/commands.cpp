/*
 * Shows or hides the viewer; hiding also makes it let go of the keys, showing leaves them alone.
 */
#include "app/viewer/commands.hpp"

namespace brisklane::app::run {

Task toggle_viewer(ViewerSlice& self, const App&, const Command&) {
  self.viewer.shown = !self.viewer.shown;
  if (!self.viewer.shown) return Task::now(msg::MoveKeys{KeyMove::ViewerLetsGo});
  return Task::none();
}

}  // namespace brisklane::app::run
