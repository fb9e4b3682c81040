#pragma once
// The explorer's operations on the application: listings, moves of the
// root and the selection, and keeping the selected row in view.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"
#include "explorer/tree.hpp"

namespace brisklane::app {

// The height of every row of the explorer list.
inline constexpr float kExplorerRowHeight = 22.0f;
inline constexpr const char* kExplorerListId = "brisklane-explorer-list";

// Lists `folder` on a thread of its own; yields one ExplorerListed, with
// "listing was interrupted" when the job ends without a value.
Task explorer_listing_task(const std::filesystem::path& folder);
Task explorer_listing_tasks(const std::vector<std::filesystem::path>& folders);

// Makes `folder` the root and lists it.
Task explorer_set_root(ExplorerSlice& self, std::filesystem::path folder);

Task explorer_refresh_all(const ExplorerSlice& self);

Task explorer_parent(ExplorerSlice& self);

Task explorer_open_selected(ExplorerSlice& self);

// The explorer's selected entry and whether it is a folder; none when
// nothing is selected or no listing holds it.
std::optional<std::pair<std::filesystem::path, bool>> explorer_selected(const ExplorerSlice& self);

// Asks that the explorer take the keys from the viewer and the docked
// studio.
Task explorer_take_keys();

// Opens or closes a folder, listing it when it opens without a listing.
Task explorer_toggle_folder(ExplorerSlice& self, const std::filesystem::path& folder);

// Applies a key move: a file to open goes to the viewer, a folder to list
// is listed, and the list scrolls to keep the selection in view.
Task apply_explorer_move(ExplorerSlice& self, explorer::ExplorerMove move, std::size_t page_rows);

// Scrolls the list so that the selected row is visible; none when it is.
Task explorer_scroll_task(const ExplorerSlice& self);

}  // namespace brisklane::app
