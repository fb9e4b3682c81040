#include "app/docker/actions.hpp"

namespace brisklane::app {

Task docker_refresh_task(App&, bool) {
  return Task::none();
}

Task docker_terminal(App&, std::uint64_t, bool) {
  return Task::none();
}

Task docker_start_stop(App&, std::uint64_t, bool) {
  return Task::none();
}

}  // namespace brisklane::app
