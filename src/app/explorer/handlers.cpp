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
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::filesystem::path(home);
}

}  // namespace

Task ExplorerHandlers::operator()(msg::ExplorerListed& m) {
  explorer::apply_listing(self.explorer.tree, m.folder, std::move(m.listing));
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::ExplorerPollTick&) {
  if (app.side_panel != SidePanel::Explorer || self.explorer.poll_busy) return Task::none();
  std::vector<explorer::WatchedFolder> watched = explorer::watched_folders(self.explorer.tree);
  if (watched.empty()) return Task::none();
  self.explorer.poll_busy = true;
  return Task::job(
      [watched = std::move(watched)]() -> Message {
        return msg::ExplorerPollDone{explorer::changed_paths(watched)};
      },
      [](const std::string&) -> Message { return msg::TaskFailed{kExplorerPollJob}; });
}

Task ExplorerHandlers::operator()(msg::ExplorerPollDone& m) {
  self.explorer.poll_busy = false;
  return explorer_listing_tasks(m.changed);
}

Task ExplorerHandlers::operator()(msg::GoToFolderSubmit&) {
  if (!self.explorer.go_to_folder) return Task::none();
  Result<std::filesystem::path> parsed = explorer::parse_folder_input(
      self.explorer.go_to_folder->text, self.explorer.tree.root, home_folder());
  return Task::job(
      [parsed = std::move(parsed)]() mutable -> Message {
        return msg::GoToFolderChecked{explorer::check_folder_job(std::move(parsed))};
      },
      [](const std::string&) -> Message { return msg::TaskFailed{kExplorerFolderCheckJob}; });
}

Task ExplorerHandlers::operator()(msg::GoToFolderChecked& m) {
  if (!m.folder.ok()) {
    if (self.explorer.go_to_folder) self.explorer.go_to_folder->error = m.folder.error();
    return Task::none();
  }
  self.explorer.go_to_folder.reset();
  return Task::batch({Task::now(msg::ShowSidePanel{SidePanel::Explorer}), explorer_take_keys(),
                      explorer_set_root(self, std::move(m.folder).value()), Task::unfocus_all()});
}

Task ExplorerHandlers::operator()(msg::ExplorerSelect& m) {
  explorer::set_selection(self.explorer.tree, std::move(m.path));
  return explorer_take_keys();
}

Task ExplorerHandlers::operator()(msg::ExplorerToggle& m) {
  explorer::set_selection(self.explorer.tree, m.path);
  return Task::batch({explorer_take_keys(), explorer_toggle_folder(self, m.path)});
}

Task ExplorerHandlers::operator()(msg::ExplorerActivate& m) {
  if (m.is_folder) return explorer_toggle_folder(self, m.path);
  return Task::now(msg::InsertQuotedPath{std::move(m.path)});
}

Task ExplorerHandlers::operator()(msg::ExplorerScrolled& m) {
  const ScrollViewport& v = m.viewport;
  float range = std::max(0.0f, v.content_height - v.viewport_height);
  float offset = std::isfinite(v.offset_y) ? v.offset_y : 0.0f;
  self.explorer.scroll_offset = std::clamp(offset, 0.0f, range);
  self.explorer.viewport_height = std::max(0.0f, v.viewport_height);
  return Task::none();
}

Task ExplorerHandlers::operator()(msg::GoToFolderInput& m) {
  if (self.explorer.go_to_folder) {
    self.explorer.go_to_folder->text = std::move(m.text);
    self.explorer.go_to_folder->error.reset();
  }
  return Task::none();
}

Task ExplorerHandlers::operator()(const msg::TaskFailed& m) {
  if (m.job == kExplorerPollJob) self.explorer.poll_busy = false;
  return Task::none();
}

Task ExplorerHandlers::operator()(const Settled&) {
  if (app.side_panel != SidePanel::Explorer || !self.explorer.follows_terminal) return Task::none();
  const TerminalPane* pane = focused_terminal(app);
  if (pane == nullptr) return Task::none();
  std::optional<std::filesystem::path> folder = pane_cwd(*pane);
  if (!folder) return Task::none();
  if (self.explorer.followed_folder && fs::paths_equal(*self.explorer.followed_folder, *folder))
    return Task::none();
  self.explorer.followed_folder = *folder;
  if (fs::paths_equal(*folder, self.explorer.tree.root)) return Task::none();
  return explorer_set_root(self, std::move(*folder));
}

Task ExplorerHandlers::operator()(const msg::SettingsApplied& m) {
  if (m.follow_terminal) {
    self.explorer.follows_terminal = *m.follow_terminal;
    self.explorer.followed_folder.reset();
  }
  if (m.show_hidden) explorer::set_show_hidden(self.explorer.tree, *m.show_hidden);
  if (m.explorer_root) explorer::set_root(self.explorer.tree, *m.explorer_root);
  return Task::none();
}

}  // namespace brisklane::app
