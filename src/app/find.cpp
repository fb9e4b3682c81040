/*
 * Both handlers return no task and leave the application unchanged.
 */
#include "app/find.hpp"

namespace brisklane::app {

Task handle_find_debounced(App&, std::uint64_t) {
  return Task::none();
}
Task handle_find_next(App&, bool) {
  return Task::none();
}

}  // namespace brisklane::app
