/*
 * Applies the explorer's messages to its state and returns the work that follows. A poll runs as
 * tick, job and done, with `poll_busy` holding back further ticks until a result or a failure
 * arrives. The go-to input runs as submit, job and checked, and the root moves only in the last
 * step. Row presses change the selection or the open folders, and Settled makes the root follow
 * the focused terminal.
 */
#include "app/explorer/handlers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "app/explorer/actions.hpp"
#include "app/panes/operations.hpp"
#include "explorer/file_jobs.hpp"
#include "explorer/listing.hpp"
#include "fs/path_equal.hpp"

namespace brisklane::app {
namespace {

std::optional<std::filesystem::path> home_folder() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, so it does not become an empty path.
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(home);
}

}  // namespace

Task ExplorerHandlers::operator()(msg::ExplorerListed& m) {
  explorer::apply_listing(app.explorer.tree, m.folder, std::move(m.listing));
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::ExplorerPollTick&) {
  if (app.side_panel != SidePanel::Explorer || app.explorer.poll_busy) return Task::none();
  std::vector<explorer::WatchedFolder> watched = explorer::watched_folders(app.explorer.tree);
  if (watched.empty()) return Task::none();
  app.explorer.poll_busy = true;
  // The job owns its list of watched folders, so it does not touch the tree, which may change
  // while the job runs.
  return Task::job(
      [watched = std::move(watched)]() -> Message {
        return msg::ExplorerPollDone{explorer::changed_paths(watched)};
      },
      [](const std::string&) -> Message { return msg::TaskFailed{kExplorerPollJob}; });
}

Task ExplorerHandlers::operator()(msg::ExplorerPollDone& m) {
  app.explorer.poll_busy = false;
  return explorer_listing_tasks(m.changed);
}

Task ExplorerHandlers::operator()(msg::GoToFolderSubmit&) {
  if (!app.explorer.go_to_folder) return Task::none();
  Result<std::filesystem::path> parsed = explorer::parse_folder_input(
      app.explorer.go_to_folder->text, app.explorer.tree.root, home_folder());
  // A parse failure is not reported here. The whole Result goes into the job, and errors reach the
  // input through GoToFolderChecked.
  return Task::job(
      [parsed = std::move(parsed)]() mutable -> Message {
        return msg::GoToFolderChecked{explorer::check_folder_job(std::move(parsed))};
      },
      [](const std::string&) -> Message { return msg::TaskFailed{kExplorerFolderCheckJob}; });
}

Task ExplorerHandlers::operator()(msg::GoToFolderChecked& m) {
  if (!m.folder.ok()) {
    // The input may have been closed with Escape while the check ran, hence the test before the
    // error is stored. An open input keeps its text for correction.
    if (app.explorer.go_to_folder) app.explorer.go_to_folder->error = m.folder.error();
    return Task::none();
  }
  app.explorer.go_to_folder.reset();
  app.side_panel = SidePanel::Explorer;
  explorer_take_keys(app);
  Task task = explorer_set_root(app, std::move(m.folder).value());
  task.append(Task::unfocus_all());
  return task;
}

Task ExplorerHandlers::operator()(msg::ExplorerSelect& m) {
  explorer::set_selection(app.explorer.tree, std::move(m.path));
  explorer_take_keys(app);
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::ExplorerToggle& m) {
  // The path is not moved from here, since the toggle below still needs it.
  explorer::set_selection(app.explorer.tree, m.path);
  explorer_take_keys(app);
  return explorer_toggle_folder(app, m.path);
}

// A folder opens or closes, while a file's path is inserted quoted rather than opened.
Task ExplorerHandlers::operator()(msg::ExplorerActivate& m) {
  if (m.is_folder) return explorer_toggle_folder(app, m.path);
  return insert_quoted_path(app, app, m.path);
}

Task ExplorerHandlers::operator()(msg::ExplorerScrolled& m) {
  const ScrollViewport& v = m.viewport;
  // Content 500 high in a viewport of 200 gives a range of 300, so an offset of 350 is stored as
  // 300 and one of -5 as 0. Content shorter than the viewport gives a range of 0.
  float range = std::max(0.0f, v.content_height - v.viewport_height);
  // std::clamp would let NaN through, so an offset that is not finite becomes 0 first.
  float offset = std::isfinite(v.offset_y) ? v.offset_y : 0.0f;
  app.explorer.scroll_offset = std::clamp(offset, 0.0f, range);
  app.explorer.viewport_height = std::max(0.0f, v.viewport_height);
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::GoToFolderInput& m) {
  if (app.explorer.go_to_folder) {
    app.explorer.go_to_folder->text = std::move(m.text);
    // An error belongs to the text that was submitted, so an edit removes it.
    app.explorer.go_to_folder->error.reset();
  }
  return Task::none();
}

Task ExplorerHandlers::operator()(const msg::TaskFailed& m) {
  // Without this a failed poll would leave the flag set, and each later tick would return early.
  if (m.job == kExplorerPollJob) app.explorer.poll_busy = false;
  return Task::none();
}

Task ExplorerHandlers::operator()(const Settled&) {
  if (app.side_panel != SidePanel::Explorer || !app.explorer.follows_terminal) return Task::none();
  const TerminalPane* pane = focused_terminal(app);
  if (pane == nullptr) return Task::none();
  std::optional<std::filesystem::path> folder = pane_cwd(*pane);
  if (!folder) return Task::none();
  // Compares with the folder last followed, not with the root, so a root chosen by hand stays.
  // With the terminal in `/a` and the root moved to `/b`, nothing happens until the terminal
  // enters `/c`.
  if (app.explorer.followed_folder && fs::paths_equal(*app.explorer.followed_folder, *folder))
    return Task::none();
  // Recorded before the comparison with the root. Otherwise a terminal folder that already is the
  // root would not count as followed, and moving the root away would be undone at the next settle.
  app.explorer.followed_folder = *folder;
  if (fs::paths_equal(*folder, app.explorer.tree.root)) return Task::none();
  return explorer_set_root(app, std::move(*folder));
}

}  // namespace brisklane::app
