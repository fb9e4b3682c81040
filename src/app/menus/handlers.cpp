/*
 * Updates the menu state in answer to messages; the handlers work on the record alone and return
 * no task. Pointer messages replace or adjust menu_bar, ticks poll the ssh configuration, and
 * applied settings can bring a new key map.
 */
#include "app/menus/handlers.hpp"

#include "app/menus/menus.hpp"
#include "terminal/ssh.hpp"

namespace brisklane::app {

Task MenusHandlers::operator()(msg::MenuOpen& m) {
  // Opening the menu that is already open closes the bar.
  if (self.menu_bar.open_menu == m.menu) {
    self.menu_bar = MenuBar{};
  } else {
    self.menu_bar = MenuBar{m.menu, std::nullopt};
  }
  return Task::none();
}

Task MenusHandlers::operator()(msg::MenuHover& m) {
  // Hovering switches menus only while one is open. The new MenuBar drops the highlight, whose
  // index belonged to the old menu.
  if (self.menu_bar.is_open() && self.menu_bar.open_menu != m.menu)
    self.menu_bar = MenuBar{m.menu, std::nullopt};
  return Task::none();
}

Task MenusHandlers::operator()(msg::MenuItemHover& m) {
  if (self.menu_bar.is_open()) self.menu_bar.hovered_item = m.item;
  return Task::none();
}

Task MenusHandlers::operator()(msg::MenuClose&) {
  self.menu_bar = MenuBar{};
  return Task::none();
}

Task MenusHandlers::operator()(msg::CloseShortcuts&) {
  self.shortcuts_shown = false;
  return Task::none();
}

Task MenusHandlers::operator()(const msg::Tick&) {
  watch_ssh_config(self, app, terminal::ssh_config_path());
  return Task::none();
}

void watch_ssh_config(MenusSlice& self, const App& app,
                      const std::optional<std::filesystem::path>& config) {
  std::optional<std::filesystem::file_time_type> mtime;
  if (config && config->is_absolute()) {
    std::error_code ec;
    auto t = std::filesystem::last_write_time(*config, ec);
    if (!ec) mtime = t;
  }
  // An unreadable time counts as a missing file: it triggers a rebuild only if a time was
  // remembered, so without a configuration ticks rebuild nothing.
  bool rebuild = mtime ? self.ssh_config_mtime != mtime : self.ssh_config_mtime.has_value();
  if (rebuild) build_menus(self, app, config);
}

Task MenusHandlers::operator()(const msg::SettingsApplied& m) {
  if (m.key_map) self.key_map = *m.key_map;
  return Task::none();
}

}  // namespace brisklane::app
