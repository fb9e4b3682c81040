#pragma once
// The menu bar, the keyboard-shortcuts overlay and the ssh hosts the menus
// list.

#include <filesystem>
#include <optional>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

struct MenusHandlers {
  using Record = MenusSlice;
  MenusSlice& self;
  const App& app;
  Task operator()(msg::MenuOpen& m);
  Task operator()(msg::MenuHover& m);
  Task operator()(msg::MenuItemHover& m);
  Task operator()(msg::MenuClose&);
  Task operator()(msg::CloseShortcuts&);
  Task operator()(const msg::Tick&);
  Task operator()(const msg::SettingsApplied& m);
};

// Rebuilds the menus, and so the ssh hosts they list, when the ssh
// configuration's modification time changed or the file went away.
void watch_ssh_config(MenusSlice& self, const App& app,
                      const std::optional<std::filesystem::path>& config);

}  // namespace brisklane::app
