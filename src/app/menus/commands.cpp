#include "app/menus/commands.hpp"

namespace brisklane::app::run {

Task show_shortcuts(App& app, const Command&) {
  app.shortcuts_shown = true;
  return Task::none();
}

}  // namespace brisklane::app::run
