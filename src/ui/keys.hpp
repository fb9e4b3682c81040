#pragma once
// Translation of SDL key events into the runtime's key events.

#include <optional>

#include "ui/events.hpp"

union SDL_Event;

namespace brisklane::ui::keys {

// The kind of text input that had the keyboard when a key came.
enum class TextFocus { None, SingleLine, MultiLine };

// Whether a focused text input handles the key itself. Keys it leaves alone
// (moves of a list around a one-line input, Tab, function keys) are the
// application's even while the input has the keyboard.
bool text_input_takes(const KeyEvent& key, TextFocus focus);

// Whether the key only typed its text (no Ctrl, Alt or logo key held):
// such a key leaves the keyboard with whoever has it, so the keys after it
// need not wait for a frame to learn where they go.
bool only_types(const KeyEvent& key);

// The key event for an SDL key press, without its text; nothing for keys
// that are only modifiers. Captured when a text input of `focus`'s kind
// takes the key.
std::optional<KeyEvent> from_sdl(const SDL_Event& event, TextFocus focus);

}  // namespace brisklane::ui::keys
