/*
 * Applies messages to the viewer slice. Most of the work is handed on: viewer messages go to
 * handle_viewer, a resolved link to view_file and a tick to reload_changed_files. A link's line is
 * stored in pending_goto before view_file is called, so it is already waiting when the file opens.
 * Failed jobs release their busy flags here, and Settled scrolls the tab strip.
 */
#include "app/viewer/handlers.hpp"

#include <fmt/format.h>

#include "app/viewer/actions.hpp"

namespace brisklane::app {

Task ViewerHandlers::operator()(msg::Viewer& m) {
  return handle_viewer(self, app, std::move(m.message));
}

Task ViewerHandlers::operator()(msg::FileLinkResolved& m) {
  if (!m.file) {
    return Task::now(msg::ShowNotice{fmt::format(
        "Not opened: {} is not a file in this terminal's folder or its project.", m.link)});
  }
  // Cleared first, so a link without a line can't inherit the line of an earlier one.
  self.viewer.pending_goto.reset();
  if (m.line)
    self.viewer.pending_goto =
        std::pair<std::filesystem::path, std::uint64_t>{*m.file, *m.line > 0 ? *m.line - 1 : 0};
  return view_file(self, app, *m.file);
}

Task ViewerHandlers::operator()(const Settled&) {
  // The strip keeps the active file in view, as the header does its tab.
  ViewerState& v = self.viewer;
  if (v.active == v.seen_active && v.files.size() == v.seen_count) return Task::none();
  v.seen_active = v.active;
  v.seen_count = v.files.size();
  if (!v.active) return Task::none();
  return Task::reveal(std::string(kViewerTabStripId), viewer_tab_entry_id(*v.active));
}

Task ViewerHandlers::operator()(const msg::Tick&) {
  return reload_changed_files(self);
}

Task ViewerHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kViewerOpenJob) {
    // The failure names the job but no file, so the flag is cleared on every open file.
    for (ViewerFile& f : self.viewer.files) f.reloading = false;
    self.viewer.reloads.clear();
  } else if (m.job == kViewerHighlightJob) {
    for (ViewerFile& f : self.viewer.files) f.highlighting = false;
  }
  return Task::none();
}

Task ViewerHandlers::operator()(const msg::SettingsApplied& m) {
  // Open files are drawn again in the new theme.
  if (m.palette)
    for (ViewerFile& file : self.viewer.files) file.geometry_cache.clear();
  return Task::none();
}

}  // namespace brisklane::app
