#pragma once
// The terminal find bar's searches in the focused pane.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// One search step in the focused pane's session (backward: towards older
// output). No search runs for an empty query, without a focused pane or
// without a session. The pane is not drawn again here: the bar asks for it.
FindOutcome find_in_focused_pane(const App& app, std::string_view query, bool backward);

// The first search after the query changed: the selection is dropped and the
// nearest occurrence at or before the cursor is found. Only while the bar is
// open.
Task find_from_scratch(FindSlice& self, const App& app);

// The 150 ms wait after an edit ended: searches when nothing newer came.
Task handle_find_debounced(FindSlice& self, const App& app, std::uint64_t generation);
// F3 / Shift+F3 and the bar's buttons.
Task handle_find_next(FindSlice& self, const App& app, bool backwards);

}  // namespace brisklane::app
