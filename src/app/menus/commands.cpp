/*
 * Shows the shortcuts overlay by setting the flag shortcuts_open reads.
 */
#include "app/menus/commands.hpp"

namespace brisklane::app::run {

Task show_shortcuts(MenusSlice& self, const App&, const Command&) {
  self.shortcuts_shown = true;
  return Task::none();
}

}  // namespace brisklane::app::run
