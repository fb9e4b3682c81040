#pragma once
// The seven menus of the menu bar. Their entries are fixed when the menus
// are built (the File menu lists the detected shells and the ssh hosts);
// labels, shortcuts and enabled flags are computed each time a menu is shown.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/command.hpp"

namespace brisklane::app {

struct Menu {
  std::vector<std::optional<Command>> items;  // none: a separator
  std::string name;
  friend bool operator==(const Menu&, const Menu&) = default;
};

// The menus in bar order: File, Edit, View, Terminal, AI, Git, Help. The
// File menu has one entry per shell and, when the ssh program was found and
// there is a host, a separator and one entry per host.
std::vector<Menu> menu_list(std::size_t shell_count, bool ssh_found, std::size_t host_count);

}  // namespace brisklane::app
