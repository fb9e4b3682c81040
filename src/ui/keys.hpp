#pragma once
// Translation of SDL key events into the runtime's key events.

#include <optional>

#include "ui/events.hpp"

union SDL_Event;

namespace brisklane::ui::keys {

// The key event for an SDL key press, without its text; nothing for keys
// that are only modifiers.
std::optional<KeyEvent> from_sdl(const SDL_Event& event, bool captured);

}  // namespace brisklane::ui::keys
