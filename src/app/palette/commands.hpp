#pragma once
// The palette's command.

#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

struct CommandPalette;

// Scrolls the palette's rows no more than it takes to show the selected one
// whole.
Task reveal_palette_selection(const CommandPalette& p);

namespace run {
Task toggle_palette(PaletteSlice& self, const App& app, const Command& c);
}  // namespace run

}  // namespace brisklane::app
