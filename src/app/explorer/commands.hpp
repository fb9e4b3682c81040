/*
 * Declares the explorer's commands as pairs of questions and actions over the same Command value.
 * The predicates in `enabled` take the application as const and so can be asked at any time, while
 * the functions in `run` may change state and hand back a Task that the caller must pass on for
 * the rest of the work to happen.
 */
#pragma once
// The explorer's commands.

#include <filesystem>
#include <string>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// The folder a new tab opens in for the explorer's selected entry: a file's
// parent folder, else the entry itself.
std::filesystem::path selected_folder(const std::filesystem::path& entry, bool is_folder);

namespace enabled {
bool file_selected(const App& app, const Command& c);
bool explorer_shown(const App& app, const Command& c);
bool root_has_parent(const App& app, const Command& c);
bool folder_selected(const App& app, const Command& c);
// Besides a selection, this needs a focused session that can receive the path.
bool selected_path_insertable(const App& app, const Command& c);
bool entry_selected(const App& app, const Command& c);
// Judges the pane named by the command's key, which need not be the focused one.
bool pane_has_folder(const App& app, const Command& c);
}  // namespace enabled

namespace run {
Task toggle_explorer(ExplorerSlice& self, const App& app, const Command& c);
Task view_selected_file(ExplorerSlice& self, const App& app, const Command& c);
Task explorer_toggle_hidden(ExplorerSlice& self, const App& app, const Command& c);
Task explorer_toggle_follow(ExplorerSlice& self, const App& app, const Command& c);
Task explorer_refresh(ExplorerSlice& self, const App& app, const Command& c);
Task explorer_parent(ExplorerSlice& self, const App& app, const Command& c);
Task explorer_open_selected(ExplorerSlice& self, const App& app, const Command& c);
Task explorer_go_to_folder(ExplorerSlice& self, const App& app, const Command& c);
Task insert_selected_path(ExplorerSlice& self, const App& app, const Command& c);
Task copy_selected_path(ExplorerSlice& self, const App& app, const Command& c);
Task new_tab_in_selected_folder(ExplorerSlice& self, const App& app, const Command& c);
// Takes its pane from the command's key as pane_has_folder does.
Task terminal_folder(ExplorerSlice& self, const App& app, const Command& c);
}  // namespace run

}  // namespace brisklane::app
