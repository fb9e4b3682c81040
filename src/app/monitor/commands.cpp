#include "app/monitor/commands.hpp"

#include "app/monitor/actions.hpp"

namespace brisklane::app::run {

Task toggle_monitor(App& app, const Command&) {
  if (app.side_panel == SidePanel::Monitor) {
    app.side_panel.reset();
    return start_sample_job(app);  // lets the GPU library go
  }
  app.side_panel = SidePanel::Monitor;
  return start_sample_job(app);
}

}  // namespace brisklane::app::run
