#pragma once
// The update function: every message changes the App and may return a task
// for the runtime. It does no I/O of its own, so it runs without a window.

#include "app/app.hpp"
#include "app/message.hpp"
#include "ui/task.hpp"

#include <filesystem>
#include <optional>

namespace brisklane::app {

inline constexpr std::string_view kTaskFailedNotice =
    "A background task failed unexpectedly; it will be retried.";

// Writes the image as PNG to `path`; the outcome is only logged.
void save_screenshot(const ui::Screenshot& shot, const std::filesystem::path& path);

// Rebuilds the menus, and so the ssh hosts they list, when the ssh
// configuration's modification time changed or the file went away.
void watch_ssh_config(App& app, const std::optional<std::filesystem::path>& config);

// Dispatches the message, then keeps the state derived from the focused
// terminal and the tab list in step; returns every task started.
Task update(App& app, Message message);

// One branch per message variant; a branch with nothing to start returns the
// empty task.
Task dispatch_message(App& app, Message message);

}  // namespace brisklane::app
