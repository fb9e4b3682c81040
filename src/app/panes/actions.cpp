#include "app/panes/actions.hpp"

namespace brisklane::app {

Task open_ssh_tab(App&, std::size_t) {
  return Task::none();
}

}  // namespace brisklane::app
