#pragma once
// The terminal pane widget inside the workspace view.

namespace brisklane::app {

// Makes the pane grid draw each pane's terminal with the pane widget.
void install_terminal_view();

}  // namespace brisklane::app
