#pragma once
// The explorer's commands. Each waits for the explorer tree and starts nothing yet.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// Explorer and viewer.
void set_show_hidden(App& app, bool show);

Task explorer_listing_task(App& app, const std::filesystem::path& folder);

Task explorer_refresh_all(App& app);

Task explorer_parent(App& app);

Task explorer_open_selected(App& app);

// The explorer's selected entry and whether it is a folder; none until the
// explorer keeps a selection.
std::optional<std::pair<std::filesystem::path, bool>> explorer_selected(const App& app);

}  // namespace brisklane::app
