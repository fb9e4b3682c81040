/*
 * Decides when the explorer's commands are available and carries them out. The predicates in
 * `enabled` read the application, and the functions in `run` change panel state and return the
 * remaining work as a Task. The two sides are independent: a run function that needs a selection
 * or a pane looks it up again and returns no task when it is gone. Moves of the root and listings
 * are left to the functions of actions.hpp.
 */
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

// Sets both the panel and the focus flag, because explorer_has_keys asks for both before the
// explorer receives keys.
void take_focus(App& app) {
  app.side_panel = SidePanel::Explorer;
  app.screen.focus.to_explorer();
}

}  // namespace

// `/a/b.txt` as a file gives `/a`, while the folder `/a/b` gives itself. The comparison with the
// parent covers `/`, which is its own parent path, and a bare name has no parent to give.
std::filesystem::path selected_folder(const std::filesystem::path& entry, bool is_folder) {
  if (!is_folder && entry.has_parent_path() && entry.parent_path() != entry)
    return entry.parent_path();
  return entry;
}

namespace enabled {

// Does not ask that the panel be shown, unlike the other selection predicates here, so a selected
// file counts even while the panel is hidden.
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

Task toggle_explorer(App& app, const Command&) {
  // A panel that is shown without the focus is not closed: it falls through and gets the focus
  // first, so closing it then takes a second use of the command.
  if (app.side_panel == SidePanel::Explorer && app.screen.focus.explorer) {
    app.side_panel.reset();
    app.screen.focus.explorer = false;
    // Drops the go-to input with its text and error, so that the panel does not reopen with it.
    app.explorer.go_to_folder.reset();
    return Task::none();
  }
  take_focus(app);
  return unfocus_task();
}

Task view_selected_file(App& app, const Command&) {
  if (auto sel = explorer_selected(app); sel && !sel->second)
    return Task::message(msg::Viewer{ViewerMessage{sel->first}});
  return Task::none();
}

Task explorer_toggle_hidden(App& app, const Command&) {
  set_show_hidden(app, !app.explorer.tree.show_hidden);
  return Task::none();
}

Task explorer_toggle_follow(App& app, const Command&) {
  app.explorer.follows_terminal = !app.explorer.follows_terminal;
  // The Settled handler skips a folder equal to this one. Forgetting it lets the next settle with
  // following switched on move the root to the terminal's folder, even if the terminal has not
  // changed folder.
  app.explorer.followed_folder.reset();
  return Task::none();
}

Task explorer_refresh(App& app, const Command&) {
  return explorer_refresh_all(app);
}

Task explorer_parent(App& app, const Command&) {
  return app::explorer_parent(app);
}

Task explorer_open_selected(App& app, const Command&) {
  return app::explorer_open_selected(app);
}

Task explorer_go_to_folder(App& app, const Command&) {
  take_focus(app);
  app.explorer.go_to_folder = GoToFolder{fs::path_text(app.explorer.tree.root), std::nullopt};
  // Selecting the prefilled root path lets typing replace it at once.
  return Task::batch(
      {Task::focus("brisklane-explorer-goto"), Task::select_all("brisklane-explorer-goto")});
}

Task insert_selected_path(App& app, const Command&) {
  if (auto sel = explorer_selected(app)) return insert_quoted_path(app, app, sel->first);
  return Task::none();
}

Task copy_selected_path(App& app, const Command&) {
  if (auto sel = explorer_selected(app)) return Task::write_clipboard(fs::path_text(sel->first));
  return Task::none();
}

Task new_tab_in_selected_folder(App& app, const Command&) {
  if (auto sel = explorer_selected(app))
    return new_tab_with_shell(app, app, std::nullopt, selected_folder(sel->first, sel->second));
  return Task::none();
}

Task terminal_folder(App& app, const Command& c) {
  auto it = app.terminals.find(c.key());
  if (it == app.terminals.end()) return Task::none();
  std::optional<std::filesystem::path> folder = pane_cwd(it->second);
  // A folder whose name is not valid UTF-8 leaves both the panel and the root as they were.
  if (!folder || !base::is_valid_utf8(folder->native())) return Task::none();
  // Shows the panel without setting its focus flag, unlike take_focus.
  app.side_panel = SidePanel::Explorer;
  return explorer_set_root(app, std::move(*folder));
}

}  // namespace run

}  // namespace brisklane::app
