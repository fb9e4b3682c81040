#pragma once
// Moving the keys: away from every text input, and between a tab's panes.

#include <cstdint>
#include <optional>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Takes the keyboard away from every text input so keys reach the terminal.
Task unfocus_task();

// Moves the tab's focus to the pane next to the focused one; false when
// there is none that way (or no focused pane).
bool focus_adjacent(Tab& tab, PaneDirection direction);

// The pane's slot in the tab, as the grid's leaf node; none when absent.
std::optional<std::uint64_t> pane_slot_in_tab(const Tab& tab, std::uint64_t pane_id);

}  // namespace brisklane::app
