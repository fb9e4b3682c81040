/*
 * Handles the about box's keys: Escape or an uncaptured Enter closes it, and every other key is
 * swallowed too.
 */
#include "app/workspace/keys.hpp"

namespace brisklane::app {

bool about_open(const App& app) {
  return app.about_shown;
}

KeyResult about_key(App& app, const msg::KeyEvent& key) {
  if (key.key == ui::NamedKey::Escape || enter_not_captured(key)) app.about_shown = false;
  return KeyResult::done();
}

}  // namespace brisklane::app
