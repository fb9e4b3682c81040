#pragma once
// Offers each key press to the dialogs, overlays, panels, key bindings,
// pages and last the focused terminal, in that order; the first that takes
// the key decides.

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

Task handle_key(App& app, const msg::KeyEvent& key);

}  // namespace brisklane::app
