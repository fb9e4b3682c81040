#include "app/monitor/commands.hpp"

#include "app/monitor/actions.hpp"

namespace brisklane::app::run {

// The sample (or, on closing, letting the GPU library go) follows once the
// panel changed (the handlers' CommandRan).
Task toggle_monitor(MonitorSlice&, const App& app, const Command&) {
  const bool shown = app.side_panel == SidePanel::Monitor;
  return Task::now(msg::ShowSidePanel{shown ? std::nullopt : std::optional(SidePanel::Monitor)});
}

}  // namespace brisklane::app::run
