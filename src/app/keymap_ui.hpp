#pragma once
// Turns a window key event into the chords the key map is searched with.

#include <optional>
#include <vector>

#include "app/keymap.hpp"
#include "ui/events.hpp"

namespace brisklane::app {

// The chords a key press offers: a named key gives its one chord (Tab, Enter,
// Insert, PageUp, PageDown, the arrows, F1-F12); a character key gives the
// chord of the first character it typed and the chord of the layout's
// unshifted character for the key, once when they agree. So on a US layout
// Ctrl+Shift+1 is found by its unshifted "1" and Alt+Shift+= by "=" and by
// the typed "+". Escape, Home, End, Delete, Backspace, Space and every other
// key give none. The logo key is never part of a chord.
std::vector<KeyChord> chords_from_key(const ui::KeyEvent& event);

// The command bound to a pressed key, walking the map from the front.
std::optional<Command> lookup_key(const KeyMap& map, const ui::KeyEvent& event);

}  // namespace brisklane::app
