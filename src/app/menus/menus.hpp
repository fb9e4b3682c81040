#pragma once
// The seven menus of the menu bar. Their entries are fixed when the menus
// are built (the File menu lists the detected shells and the ssh hosts);
// labels, shortcuts and enabled flags are computed each time a menu is shown.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/command.hpp"

namespace brisklane::app {

struct App;
struct MenusSlice;

struct Menu {
  std::vector<std::optional<Command>> items;  // none: a separator
  std::string name;
  friend bool operator==(const Menu&, const Menu&) = default;
};

// The menus in bar order: File, Edit, View, Terminal, AI, Git, Help. The
// File menu has one entry per shell and, when the ssh program was found and
// there is a host, a separator and one entry per host.
std::vector<Menu> menu_list(std::size_t shell_count, bool ssh_found, std::size_t host_count);

// One entry of a menu as shown: a separator has no label and no command.
struct MenuItem {
  std::optional<std::string> label;
  std::optional<std::string> shortcut;
  std::optional<Command> command;
  bool enabled = false;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// The entries of `menu` with their labels, shortcuts and enabled flags now.
std::vector<MenuItem> menu_items(const App& app, const Menu& menu);
// The same for the menu at `index` of the bar; past the end: no items.
std::vector<MenuItem> menu_items(const App& app, std::size_t index);

// Replaces the menus from the shells, the ssh program and the hosts in App.
void rebuild_menus(MenusSlice& self, const App& app);

// Reads the ssh hosts (and remembers the configuration's modification time)
// from `config`, then rebuilds the menus. A configuration that is missing,
// not an absolute path or not on a local file system gives no hosts and no
// time.
void build_menus(MenusSlice& self, const App& app,
                 const std::optional<std::filesystem::path>& config);
// The same with the user's own ssh configuration.
void build_menus(MenusSlice& self, const App& app);

}  // namespace brisklane::app
