/*
 * Replacing the whole menu bar drops any open or hovered index before menus are rebuilt.
 */
#include "app/menus/start.hpp"

#include "app/menus/menus.hpp"

namespace brisklane::app {

void start_menus(MenusSlice& self, const App& app,
                 const std::optional<std::filesystem::path>& ssh_config) {
  self.menu_bar = MenuBar{};
  build_menus(self, app, ssh_config);
}

}  // namespace brisklane::app
