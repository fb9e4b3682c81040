#pragma once
// The open command palette's keys.

#include "app/keys.hpp"

namespace brisklane::app {

bool palette_open(const App& app);

// Its chord or Escape closes it, Enter runs the selected row, the movement
// keys move the selection and printable text typed without Ctrl or Alt
// extends the query.
KeyResult palette_key(PaletteSlice& self, const App& app, const msg::KeyEvent& key);

}  // namespace brisklane::app
