#pragma once
// The Prompt Studio's keys: floating, it holds them all; docked and
// focused, it moves the focus and leaves its keys to the bindings.

#include "app/keys.hpp"

namespace brisklane::app {

bool studio_floating(const App& app);
// Escape or its chord closes it, Tab moves the widget focus; everything
// else is swallowed.
KeyResult form_key(PromptsSlice& self, const App& app, const msg::KeyEvent& key);
bool studio_holds_focus(const App& app);
KeyResult studio_focus_key(PromptsSlice& self, const App& app, const msg::KeyEvent& key);
KeyResult studio_bindings_key(PromptsSlice& self, const App& app, const msg::KeyEvent& key);

}  // namespace brisklane::app
