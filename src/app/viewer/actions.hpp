#pragma once
// The file viewer's actions: opening, reloading and colouring files on job
// threads, and every change a viewer message makes to the open files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::app {

inline constexpr std::string_view kViewerOpenJob = "viewer-open";
inline constexpr std::string_view kViewerHighlightJob = "viewer-highlight";
inline constexpr std::string_view kViewerFindId = "brisklane-viewer-find";
// The strip of open files, and the id of file `index` in it.
inline constexpr std::string_view kViewerTabStripId = "brisklane-viewer-tabs";
inline std::string viewer_tab_entry_id(std::size_t index) {
  return "viewer-tab-entry-" + std::to_string(index);
}

// Opens a file in the viewer (or shows it when it is open).
Task view_file(ViewerSlice& self, const App& app, const std::filesystem::path& path);

// Carries out one viewer message.
Task handle_viewer(ViewerSlice& self, const App& app, ViewerMessage message);

// Reads `path` on a job thread; the answer arrives as `Opened`.
Task open_file_task(const std::filesystem::path& path);

// The first open file whose path equals `path` component by component.
std::optional<std::size_t> viewer_file_index(const std::vector<ViewerFile>& files,
                                             const std::filesystem::path& path);

// Runs the find again on the active file and brings the current hit into view.
void viewer_find(ViewerSlice& self);

// The active file, when the active index names one.
const ViewerFile* active_viewer_file(const ViewerSlice& self);
ViewerFile* active_viewer_file(ViewerSlice& self);

// Saved files that may be opened again: absolute, local, regular files.
std::vector<std::filesystem::path> reopenable_viewer_files(
    const std::vector<std::filesystem::path>& saved);
// Opens the saved files that may be opened again; the viewer shows when any is.
Task reopen_viewer_files(ViewerSlice& self, const std::vector<std::filesystem::path>& saved);

// Open files whose time on disk differs from the one read with them (or
// none was read): each is marked as reloading and read again. A file whose
// time cannot be read is left for the next check.
Task reload_changed_files(ViewerSlice& self);

}  // namespace brisklane::app
