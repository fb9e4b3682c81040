#include "app/key_routing.hpp"

namespace brisklane::app {

Task handle_key(App&, const msg::KeyEvent&) {
  return Task::none();
}

}  // namespace brisklane::app
