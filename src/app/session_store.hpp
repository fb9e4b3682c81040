#pragma once
// Saving the workspace layout to the session file whenever it changed.

#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/message.hpp"
#include "settings/session.hpp"

namespace brisklane::app {

// The session as it would be saved now: every tab's layout (tabs that give
// none are left out), the active tab, the viewer's files and the studio
// placement.
settings::SavedSession current_session(const App& app);

// The layout of one grid node; none when a pane is unknown or no shell name
// can be given for it.
std::optional<settings::LayoutNode> layout_from_grid(const App& app, const PaneGrid& grid,
                                                     std::uint64_t node,
                                                     const std::optional<std::string>& fallback);

// Writes the session when restoring is on, the file is known and its text
// changed since the last successful write. Each distinct failure is logged
// and shown once, asked of the notice line.
Task save_session(SettingsSlice& self, const App& app);
// The same with the notice shown at once.
void save_session(App& app);

}  // namespace brisklane::app
