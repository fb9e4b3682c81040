/*
 * Turns explorer commands into changes of the folder tree plus the tasks that follow from them.
 * The tree functions update the selection, root or open folders and say which folder needs
 * listing; the listing then runs as a job and returns as an ExplorerListed message. Keyboard moves
 * also scroll the list so that the selected row stays in view.
 */
#include "app/explorer/actions.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "explorer/listing.hpp"

namespace brisklane::app {

Task explorer_listing_task(const std::filesystem::path& folder) {
  return explorer_listing_tasks({folder});
}

Task explorer_listing_tasks(const std::vector<std::filesystem::path>& folders) {
  Task out;
  for (const std::filesystem::path& folder : folders) {
    // One job per folder, each with its own copy of the path. A job that breaks off still answers
    // for its folder, with a failed listing. No folders give an empty task.
    out.append(Task::job(
        [folder]() -> Message {
          return msg::ExplorerListed{folder, explorer::list_folder(folder)};
        },
        [folder](const std::string&) -> Message {
          return msg::ExplorerListed{folder,
                                     Result<FolderListing>::failure("listing was interrupted")};
        }));
  }
  return out;
}

Task explorer_set_root(ExplorerSlice& self, std::filesystem::path folder) {
  return explorer_listing_task(explorer::set_root(self.explorer.tree, std::move(folder)));
}

Task explorer_refresh_all(const ExplorerSlice& self) {
  return explorer_listing_tasks(explorer::loaded_folders(self.explorer.tree));
}

Task explorer_parent(ExplorerSlice& self) {
  if (auto parent = explorer::root_parent(self.explorer.tree))
    return explorer_set_root(self, std::move(*parent));
  return Task::none();
}

Task explorer_open_selected(ExplorerSlice& self) {
  const FolderEntry* entry = explorer::selected_entry(self.explorer.tree);
  if (entry == nullptr || !entry->is_dir) return Task::none();
  // Copied first, because `entry` points into the tree that explorer_set_root is about to change.
  std::filesystem::path folder = entry->path;
  return explorer_set_root(self, std::move(folder));
}

std::optional<std::pair<std::filesystem::path, bool>> explorer_selected(const ExplorerSlice& self) {
  const FolderEntry* entry = explorer::selected_entry(self.explorer.tree);
  if (entry == nullptr) return std::nullopt;
  return std::make_pair(entry->path, entry->is_dir);
}

Task explorer_take_keys() {
  return Task::now(msg::MoveKeys{KeyMove::ToExplorer});
}

// Lists only when the toggle names a folder to read; otherwise the change in the tree is all there
// is to do.
Task explorer_toggle_folder(ExplorerSlice& self, const std::filesystem::path& folder) {
  if (auto list = explorer::toggle_folder(self.explorer.tree, folder))
    return explorer_listing_task(*list);
  return Task::none();
}

Task apply_explorer_move(ExplorerSlice& self, explorer::ExplorerMove move, std::size_t page_rows) {
  explorer::ExplorerAction action = explorer::navigate_tree(self.explorer.tree, move, page_rows);
  Task task;
  if (auto* open = std::get_if<explorer::OpenFile>(&action)) {
    task.append(Task::message(msg::Viewer{ViewerMessage{std::move(open->file)}}));
  } else if (auto* list = std::get_if<explorer::ListFolder>(&action)) {
    task.append(explorer_listing_task(list->folder));
  }
  // Comes after navigate_tree, since the scroll position follows from the newly selected row.
  task.append(explorer_scroll_task(self));
  return task;
}

// Scrolls just far enough to show the selected row, and not at all when it is already in view or
// nothing is selected.
Task explorer_scroll_task(const ExplorerSlice& self) {
  const ExplorerState& state = self.explorer;
  std::optional<std::size_t> index = explorer::selected_row_index(state.tree);
  if (!index) return Task::none();
  const float y = kExplorerRowHeight * static_cast<float>(*index);
  const float offset = state.scroll_offset;
  const float height = state.viewport_height;
  float target;
  if (y < offset) {
    target = y;
  } else if (height > kExplorerRowHeight && y + kExplorerRowHeight > offset + height) {
    // Puts the row at the bottom edge: row 10 starts at 220 and ends at 242, so a viewport of 200
    // at offset 0 scrolls to 42.
    target = y + kExplorerRowHeight - height;
  } else {
    return Task::none();
  }
  // The runtime scrolls by a fraction of the range; every row is 22 px, so
  // the content's height follows from the number of rows.
  const float content =
      kExplorerRowHeight * static_cast<float>(explorer::explorer_rows(state.tree).size());
  const float range = content - height;
  // Content that fits the viewport has no range to scroll, and dividing by it would be
  // meaningless.
  if (!(range > 0)) return Task::none();
  // With 20 rows the content is 440 and the range 240, so a target of 42 becomes 0.175.
  return Task::snap_to(kExplorerListId, 0.0f, std::clamp(target / range, 0.0f, 1.0f));
}

}  // namespace brisklane::app
