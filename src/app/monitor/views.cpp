#include "app/monitor/views.hpp"

namespace brisklane::app {

// Empty until the monitor's views is built.
View monitor_panel(const App& /*app*/) {
  return View::column({}).width(ui::Fill).height(ui::Fill);
}

}  // namespace brisklane::app
