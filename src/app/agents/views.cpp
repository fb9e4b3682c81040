#include "app/agents/views.hpp"

namespace brisklane::app {

// Empty until the agent subsystem is built.
View ai_workspace_panel(const App& /*app*/) {
  return View::column({}).width(ui::Fill).height(ui::Fill);
}

}  // namespace brisklane::app
