#pragma once
// The timers the current state needs, the window title, and the mapping of
// window events to messages. The runtime calls all three after boot and after
// every update; none keeps state.

#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/message.hpp"
#include "ui/events.hpp"
#include "ui/subscription.hpp"

namespace brisklane::app {

inline constexpr const char* kScreenshotEnv = "BRISKLANE_SCREENSHOT";

// Reads BRISKLANE_SCREENSHOT from the process environment; present but empty
// counts as present.
ui::Subscriptions<Message> subscription(const App& app);
ui::Subscriptions<Message> subscription(const App& app, bool screenshot_requested);

// The focused terminal's pane title followed by " — Brisklane", or
// "Brisklane" when the active tab has no focused terminal.
std::string title(const App& app);

// Key presses, focus changes, dragged and dropped files and close requests;
// every other event yields nothing.
std::optional<Message> on_window_event(const ui::WindowEvent& event);

}  // namespace brisklane::app
