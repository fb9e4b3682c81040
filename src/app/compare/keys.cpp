/*
 * Escape closes the page by running the command that toggles it; any other key runs no command.
 */
#include "app/compare/keys.hpp"

namespace brisklane::app {

bool compare_open(const App& app) {
  return app.screen.shows(Page::Compare);
}

KeyResult compare_key(CompareSlice&, const App&, const msg::KeyEvent& key) {
  if (key.key == ui::NamedKey::Escape)
    return KeyResult::run(Command(CommandKind::CompareWorktrees));
  return KeyResult::done();
}

}  // namespace brisklane::app
