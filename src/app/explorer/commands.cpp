#include "app/explorer/commands.hpp"

#include <filesystem>
#include <optional>
#include <utility>

#include "app/command_table.hpp"
#include "app/explorer/actions.hpp"
#include "app/focus.hpp"
#include "app/panes/operations.hpp"
#include "base/utf8.hpp"
#include "fs/path_text.hpp"

namespace brisklane::app {
namespace {

bool shown(const App& app) {
  return app.side_panel == SidePanel::Explorer;
}

std::optional<std::filesystem::path> root_parent(const App& app) {
  return explorer::root_parent(app.explorer.tree);
}

// The panel shows and takes the keys.
Task take_focus() {
  return Task::batch({Task::now(msg::ShowSidePanel{SidePanel::Explorer}), explorer_take_keys()});
}

}  // namespace

std::filesystem::path selected_folder(const std::filesystem::path& entry, bool is_folder) {
  if (!is_folder && entry.has_parent_path() && entry.parent_path() != entry)
    return entry.parent_path();
  return entry;
}

namespace enabled {

bool file_selected(const App& app, const Command&) {
  auto entry = explorer_selected(app);
  return entry && !entry->second;
}

bool explorer_shown(const App& app, const Command&) {
  return shown(app);
}

bool root_has_parent(const App& app, const Command&) {
  return shown(app) && root_parent(app).has_value();
}

bool folder_selected(const App& app, const Command&) {
  auto entry = explorer_selected(app);
  return shown(app) && entry && entry->second;
}

bool selected_path_insertable(const App& app, const Command& c) {
  return shown(app) && explorer_selected(app) && focused_session(app, c);
}

bool entry_selected(const App& app, const Command&) {
  return shown(app) && explorer_selected(app).has_value();
}

bool pane_has_folder(const App& app, const Command& c) {
  auto it = app.terminals.find(c.key());
  return it != app.terminals.end() && pane_cwd(it->second).has_value();
}

}  // namespace enabled

namespace run {

Task toggle_explorer(ExplorerSlice& self, const App& app, const Command&) {
  if (shown(app) && app.screen.focus.explorer) {
    self.explorer.go_to_folder.reset();
    return Task::batch({Task::now(msg::ShowSidePanel{std::nullopt}),
                        Task::now(msg::MoveKeys{KeyMove::ExplorerLetsGo})});
  }
  return Task::batch({take_focus(), unfocus_task()});
}

Task view_selected_file(ExplorerSlice& self, const App&, const Command&) {
  if (auto sel = explorer_selected(self); sel && !sel->second)
    return Task::message(msg::Viewer{ViewerMessage{sel->first}});
  return Task::none();
}

Task explorer_toggle_hidden(ExplorerSlice& self, const App&, const Command&) {
  explorer::set_show_hidden(self.explorer.tree, !self.explorer.tree.show_hidden);
  return Task::none();
}

Task explorer_toggle_follow(ExplorerSlice& self, const App&, const Command&) {
  self.explorer.follows_terminal = !self.explorer.follows_terminal;
  self.explorer.followed_folder.reset();
  return Task::none();
}

Task explorer_refresh(ExplorerSlice& self, const App&, const Command&) {
  return explorer_refresh_all(self);
}

Task explorer_parent(ExplorerSlice& self, const App&, const Command&) {
  return app::explorer_parent(self);
}

Task explorer_open_selected(ExplorerSlice& self, const App&, const Command&) {
  return app::explorer_open_selected(self);
}

Task explorer_go_to_folder(ExplorerSlice& self, const App&, const Command&) {
  self.explorer.go_to_folder = GoToFolder{fs::path_text(self.explorer.tree.root), std::nullopt};
  return Task::batch({take_focus(), Task::focus("brisklane-explorer-goto"),
                      Task::select_all("brisklane-explorer-goto")});
}

// The terminal's keys come back with the path (the panes slice lets the
// explorer go).
Task insert_selected_path(ExplorerSlice& self, const App&, const Command&) {
  if (auto sel = explorer_selected(self)) return Task::now(msg::InsertQuotedPath{sel->first});
  return Task::none();
}

Task copy_selected_path(ExplorerSlice& self, const App&, const Command&) {
  if (auto sel = explorer_selected(self)) return Task::write_clipboard(fs::path_text(sel->first));
  return Task::none();
}

Task new_tab_in_selected_folder(ExplorerSlice& self, const App& app, const Command&) {
  auto sel = explorer_selected(self);
  if (!sel) return Task::none();
  std::optional<ShellProfile> profile = choose_profile(app, std::nullopt);
  if (!profile) return Task::now(msg::ShowWorkspaceMessage{std::string(kNoShellMessage)});
  return Task::now(msg::OpenTab{std::move(*profile), selected_folder(sel->first, sel->second)});
}

Task terminal_folder(ExplorerSlice& self, const App& app, const Command& c) {
  auto it = app.terminals.find(c.key());
  if (it == app.terminals.end()) return Task::none();
  std::optional<std::filesystem::path> folder = pane_cwd(it->second);
  if (!folder || !base::is_valid_utf8(folder->native())) return Task::none();
  return Task::batch({Task::now(msg::ShowSidePanel{SidePanel::Explorer}),
                      explorer_set_root(self, std::move(*folder))});
}

}  // namespace run

}  // namespace brisklane::app
