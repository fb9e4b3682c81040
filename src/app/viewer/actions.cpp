#include "app/viewer/actions.hpp"

namespace brisklane::app {

Task view_file(App&, const std::filesystem::path&) {
  return Task::none();
}

}  // namespace brisklane::app
