#include "app/menus/start.hpp"

#include "app/menus/menus.hpp"

namespace brisklane::app {

void start_menus(App& app, const std::optional<std::filesystem::path>& ssh_config) {
  app.menu_bar = MenuBar{};
  build_menus(app, ssh_config);
}

}  // namespace brisklane::app
