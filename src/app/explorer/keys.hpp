#pragma once
// The explorer's keys, while it has the focus.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/keys.hpp"
#include "explorer/tree.hpp"
#include "ui/events.hpp"

namespace brisklane::app {

// A move of the explorer tree's selection.
using ExplorerMove = explorer::ExplorerMove;
// Named keys without Shift, Ctrl or Alt; character keys never move.
std::optional<ExplorerMove> explorer_key(ui::NamedKey key, ui::Modifiers modifiers);
// Rows per page of the explorer list: a 22-pixel row, at least one.
std::size_t explorer_page_rows(float viewport_height);

bool go_to_folder_open(const App& app);
KeyResult go_to_folder_key(ExplorerSlice& self, const App& app, const msg::KeyEvent& key);
bool explorer_has_keys(const App& app);
KeyResult explorer_owner_key(ExplorerSlice& self, const App& app, const msg::KeyEvent& key);
// A key no binding took leaves the explorer for the terminal.
KeyResult explorer_release_key(ExplorerSlice& self, const App& app, const msg::KeyEvent& key);

}  // namespace brisklane::app
