#pragma once
// The compare page's keys.

#include "app/keys.hpp"

namespace brisklane::app {

bool compare_open(const App& app);
KeyResult compare_key(CompareSlice& self, const App& app, const msg::KeyEvent& key);

}  // namespace brisklane::app
