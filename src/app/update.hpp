#pragma once
// The update function: every message changes the App and may return a task
// for the runtime. It does no I/O of its own, so it runs without a window.

#include "app/app.hpp"
#include "app/message.hpp"
#include "app/slices.hpp"
#include "ui/task.hpp"

namespace brisklane::app {

// Offers the message to the slices that handle it, then tells every slice
// the update has settled; returns every task started.
Task update(App& app, Message message);

// The message alone, without the settling step.
Task dispatch_message(App& app, Message message);

// Handles the task's `Task::now` messages at once, in order (and those
// their handlers ask for in turn), and returns the task without them, with
// the tasks those handlers started.
Task handle_now(App& app, Task task);

// Tells every slice that follows it.
Task tell_slices(App& app, const Settled& settled);
Task tell_slices(App& app, const CommandRan& ran);

}  // namespace brisklane::app
