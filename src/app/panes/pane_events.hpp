#pragma once
// What the update function does with a pane's session events and with the
// actions its widget reports, and the pane operations around them: closing a
// pane by id, copying its selection, a program's clipboard request.
//
// The road of a session event: the reader thread queues it on the pane's
// channel and calls the pane's wake (once until the channel is drained); the
// wake posts one `msg::Session` of generation 0 for the pane, and its handler
// drains the channel and applies every queued event in order, as if each had
// come as a message of its own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// The generation of the wake message; sessions count from 1.
inline constexpr std::uint64_t kWakeGeneration = 0;

// Programs may put at most this many bytes on the clipboard.
inline constexpr std::size_t kClipboardLimit = 1024 * 1024;

// What a pane's session calls when it has news: the app's wake sink.
std::function<void()> pane_wake(const App& app, std::uint64_t pane_id);

// One event of a pane's session (stale generations and gone panes dropped);
// the events queued behind it on the pane's channel follow in order.
Task handle_session_message(PanesSlice& self, const App& app, std::uint64_t pane_id,
                            std::uint64_t generation, SessionEvent event);

// What the pane's widget asked for; an unknown pane drops it.
Task handle_pane_action(PanesSlice& self, const App& app, std::uint64_t pane_id, PaneAction action);

// The pane leaves its tab (a tab left empty goes) and the pane map; closing
// the last pane saves the session and closes the window.
Task close_pane_by_id(PanesSlice& self, const App& app, std::uint64_t pane_id);

// A program's request to put text on the clipboard; the notice says so.
Task clipboard_request(const App& app, std::uint64_t pane_id, std::string text);

// Starts the pane's shell again after it exited or failed to start (Enter
// on such a pane).
Task start_pane_by_id(PanesSlice& self, const App& app, std::uint64_t pane_id);
// Drops the pane's session and starts a new one in its last folder.
Task restart_pane_by_id(PanesSlice& self, const App& app, std::uint64_t pane_id);

}  // namespace brisklane::app
