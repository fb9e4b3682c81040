#include "app/explorer/actions.hpp"

namespace brisklane::app {

void set_show_hidden(App&, bool) {}

Task explorer_listing_task(App&, const std::filesystem::path&) {
  return Task::none();
}

Task explorer_refresh_all(App&) {
  return Task::none();
}

Task explorer_parent(App&) {
  return Task::none();
}

Task explorer_open_selected(App&) {
  return Task::none();
}

std::optional<std::pair<std::filesystem::path, bool>> explorer_selected(const App&) {
  return std::nullopt;
}

}  // namespace brisklane::app
