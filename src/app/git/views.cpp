#include "app/git/views.hpp"

namespace brisklane::app {

// Empty until the git views is built.
View git_panel(const App& /*app*/) {
  return View::column({}).width(ui::Fill).height(ui::Fill);
}

}  // namespace brisklane::app
