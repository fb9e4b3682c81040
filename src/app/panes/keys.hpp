#pragma once
// The keys of the close and paste confirmations and of the focused
// terminal.

#include <optional>
#include <string>
#include <string_view>

#include "app/keys.hpp"
#include "terminal/input.hpp"
#include "ui/events.hpp"

namespace brisklane::app {

bool close_confirmation_open(const App& app);
KeyResult close_confirmation_key(PanesSlice& self, const App& app, const msg::KeyEvent& key);
bool paste_confirmation_open(const App& app);
KeyResult paste_confirmation_key(PanesSlice& self, const App& app, const msg::KeyEvent& key);
bool terminal_has_keys(const App& app);
KeyResult terminal_key(PanesSlice& self, const App& app, const msg::KeyEvent& key);

// The key as the program in a terminal should get it; none when the key
// sends nothing. `character` is the layout's unshifted character for
// character keys, `text` what the key typed.
std::optional<terminal::KeyInput> key_to_terminal(ui::NamedKey key, std::string_view character,
                                                  const std::optional<std::string>& text,
                                                  ui::Modifiers modifiers);

}  // namespace brisklane::app
