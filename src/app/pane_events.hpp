#pragma once
// What the update function does with a pane's session events and with the
// actions its widget reports, and the pane operations around them: closing a
// pane by id, copying its selection, a program's clipboard request.

#include <cstdint>
#include <string>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// One event of a pane's session (stale generations and gone panes dropped);
// the events queued behind it on the pane's channel follow in order.
Task handle_session_message(App& app, std::uint64_t pane_id, std::uint64_t generation,
                            SessionEvent event);

// What the pane's widget asked for; an unknown pane drops it.
Task handle_pane_action(App& app, std::uint64_t pane_id, PaneAction action);

// The pane leaves its tab (a tab left empty goes) and the pane map; closing
// the last pane saves the session and closes the window.
Task close_pane_by_id(App& app, std::uint64_t pane_id);

// Copies the focused pane's selection to the clipboard and clears it.
Task copy_selection(App& app);

// A program's request to put text on the clipboard.
Task clipboard_request(App& app, std::uint64_t pane_id, std::string text);

void refresh_pane_by_id(App& app, std::uint64_t pane_id);
// Starts the pane's shell again after it exited or failed to start (Enter
// on such a pane).
Task start_pane_by_id(App& app, std::uint64_t pane_id);
// Drops the pane's session and starts a new one in its last folder.
Task restart_pane_by_id(App& app, std::uint64_t pane_id);

}  // namespace brisklane::app
