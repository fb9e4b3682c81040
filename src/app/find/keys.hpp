#pragma once
// The terminal find bar's keys: Escape closes it, F3 walks the matches,
// Ctrl+C copies the match selected; every other key goes on.

#include "app/keys.hpp"

namespace brisklane::app {

bool find_bar_has_keys(const App& app);
KeyResult find_bar_key(FindSlice& self, const App& app, const msg::KeyEvent& key);

}  // namespace brisklane::app
