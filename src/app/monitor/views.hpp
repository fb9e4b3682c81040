#pragma once
// The system monitor side panel.

#include "app/app.hpp"
#include "app/style/view_style.hpp"

namespace brisklane::app {

// The panel's content; the side-panel frame around it is the workspace's.
View monitor_panel(const App& app);

}  // namespace brisklane::app
