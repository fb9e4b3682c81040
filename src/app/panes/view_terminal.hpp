#pragma once
// The terminal pane widget inside the workspace view.

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

// The pane widget drawing a pane's terminal.
View terminal_view(const App& app, const TerminalPane& pane, bool has_focus);

}  // namespace brisklane::app
