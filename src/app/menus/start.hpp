#pragma once
// What the menus slice sets up when the program starts.

#include <filesystem>
#include <optional>

#include "app/app.hpp"

namespace brisklane::app {

// The menu bar closed and the menus built, the ssh hosts read from
// `ssh_config`.
void start_menus(MenusSlice& self, const App& app,
                 const std::optional<std::filesystem::path>& ssh_config);

}  // namespace brisklane::app
