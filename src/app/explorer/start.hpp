#pragma once
// What the explorer slice sets up when the program starts.

#include <filesystem>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// The tree at the launch folder, following the terminal; before the
// settings are applied, which may move its root.
void start_explorer(ExplorerSlice& self, const std::filesystem::path& launch);

// The first listing of the tree's root, once the session is restored.
Task explorer_first_listing(const ExplorerSlice& self);

}  // namespace brisklane::app
