#include "app/explorer/views.hpp"

namespace brisklane::app {

// Empty until the explorer tree is built.
View explorer_panel(const App& /*app*/) {
  return View::column({}).width(ui::Fill).height(ui::Fill);
}

}  // namespace brisklane::app
