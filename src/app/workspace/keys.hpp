#pragma once
// The about box's keys.

#include "app/keys.hpp"

namespace brisklane::app {

bool about_open(const App& app);
KeyResult about_key(App& app, const msg::KeyEvent& key);

}  // namespace brisklane::app
