#pragma once
// Key bindings, the menu bar and the commands run lately.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/command.hpp"
#include "app/keymap.hpp"
#include "app/menus/menus.hpp"
#include "terminal/ssh.hpp"

namespace brisklane::app {

// Closed, open on a menu, or open on a menu with one of its items hovered.
struct MenuBar {
  std::optional<std::size_t> open_menu;
  std::optional<std::size_t> hovered_item;  // only while a menu is open
  bool is_open() const { return open_menu.has_value(); }
};

struct MenusSlice {
  KeyMap key_map;
  MenuBar menu_bar;
  std::vector<Menu> menus;
  std::vector<Command> recent_commands;  // newest first, at most 5, no repeats
  bool shortcuts_shown = false;
  // The hosts of the ssh configuration, which the menus list, and when
  // that file was read.
  std::vector<terminal::SshHost> ssh_hosts;
  std::optional<std::filesystem::file_time_type> ssh_config_mtime;
};

}  // namespace brisklane::app
