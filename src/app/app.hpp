#pragma once
// The one record that holds the whole state of the workspace. Built by boot,
// changed only by update, read by the view, the title and the subscriptions;
// it lives on the main thread and nothing else touches it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/agents/state.hpp"
#include "app/compare/state.hpp"
#include "app/docker/state.hpp"
#include "app/explorer/state.hpp"
#include "app/find/state.hpp"
#include "app/git/state.hpp"
#include "app/menus/state.hpp"
#include "app/monitor/state.hpp"
#include "app/palette/state.hpp"
#include "app/panes/state.hpp"
#include "app/prompts/state.hpp"
#include "app/settings/state.hpp"
#include "app/viewer/state.hpp"
#include "app/workspace/state.hpp"
#include "base/version.hpp"

namespace brisklane::app {

using base::kProductName;

// Each subsystem keeps its part of the state in a record of its own folder;
// the application record is all of them, so every field keeps its one name
// (`app.tabs`, `app.find_bar`, `app.git.job_busy`).
struct App : WorkspaceSlice,
             PanesSlice,
             SettingsSlice,
             MenusSlice,
             PaletteSlice,
             FindSlice,
             ExplorerSlice,
             ViewerSlice,
             GitSlice,
             MonitorSlice,
             DockerSlice,
             AgentsSlice,
             CompareSlice,
             PromptsSlice {};

// The active tab, or none when there is no tab.
const Tab* active_tab(const PanesSlice& panes);
Tab* active_tab(PanesSlice& panes);

// The terminal pane of the active tab's focused slot; none when there is no
// tab, no focused slot, or the id is not in the pane map.
const TerminalPane* focused_terminal(const PanesSlice& panes);
TerminalPane* focused_terminal(PanesSlice& panes);

// The pane's shell runs: from a successful start until it exits.
bool has_live_shell(const TerminalPane& pane);

// The pane's folder: the one its shell reported, else its start folder;
// never one for ssh and container shells, whose folders are not local.
std::optional<std::filesystem::path> pane_cwd(const TerminalPane& pane);

// The title shown for a pane: the title its program set, unless that is
// empty or only names the program, else the profile's display name.
std::string pane_title(const TerminalPane& pane);

}  // namespace brisklane::app
