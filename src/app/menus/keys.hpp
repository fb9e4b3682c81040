#pragma once
// The keys of the menu bar, the keyboard-shortcuts overlay and the key
// bindings.

#include "app/keys.hpp"
#include "ui/events.hpp"

namespace brisklane::app {

bool shortcuts_open(const App& app);
KeyResult shortcuts_key(MenusSlice& self, const App& app, const msg::KeyEvent& key);
bool menu_open(const App& app);
KeyResult menu_bar_key(MenusSlice& self, const App& app, const msg::KeyEvent& key);
bool bindings_active(const App& app);
KeyResult binding_key(MenusSlice& self, const App& app, const msg::KeyEvent& key);

// The open menu of the menu bar: moves the highlight, switches menus, runs
// the highlighted item or closes the bar. Character keys change nothing.
KeyResult menu_key(MenusSlice& self, const App& app, ui::NamedKey key);

}  // namespace brisklane::app
