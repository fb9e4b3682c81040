/*
 * Declares the commands in three groups that share one calling shape. The `enabled` functions
 * answer from the whole state whether a command applies, the `run` functions carry it out on the
 * panes' record, and the `labels` functions build the text for commands that name a shell or host.
 * The runners change tabs and panes through `self`, read the rest through `app`, and hand back
 * further work as a `Task`.
 */
#pragma once
// The tab, pane and terminal commands.

#include <string_view>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// A split leaves each half at least this many cells, so every pane can show
// a prompt; and a tab holds no more panes than the session file keeps.
inline constexpr unsigned kMinPaneColumns = 20;
// Ten rows are the least that can hold two halves of 5, so a pane of 9 rows cannot be split top
// and bottom.
inline constexpr unsigned kMinPaneRows = 5;
// The count is written into the text by hand, so it must change together with the limit it
// reports.
inline constexpr std::string_view kTooManyPanesNotice =
    "No split: this tab has 16 panes, the most a tab keeps. Close a pane first.";
inline constexpr std::string_view kPaneTooSmallNotice =
    "No split: the pane is too small to share. Make it larger or close a pane first.";

namespace enabled {
bool shell_exists(const App& app, const Command& c);
bool ssh_host_exists(const App& app, const Command& c);
bool two_tabs(const App& app, const Command&);
bool other_tab_exists(const App& app, const Command& c);
bool tab_exists(const App& app, const Command& c);
bool two_panes(const App& app, const Command&);
bool focused_marks(const App& app, const Command&);
bool output_for_agent(const App& app, const Command&);
bool focused_selection(const App& app, const Command&);
}  // namespace enabled

namespace run {
// The returned `Task` has to be run: notices, key moves and clipboard work happen only through it.
Task new_tab(PanesSlice& self, const App& app, const Command&);
Task new_tab_with_shell(PanesSlice& self, const App& app, const Command& c);
Task new_ssh_tab(PanesSlice& self, const App& app, const Command& c);
Task close_tab(PanesSlice& self, const App& app, const Command&);
Task close_tab_at(PanesSlice& self, const App& app, const Command& c);
Task close_pane(PanesSlice& self, const App& app, const Command&);
Task stop_terminal(PanesSlice& self, const App& app, const Command& c);
Task quit(PanesSlice& self, const App& app, const Command&);
Task cycle_tab(PanesSlice& self, const App& app, const Command& c);
Task select_tab(PanesSlice& self, const App& app, const Command& c);
Task split(PanesSlice& self, const App& app, const Command& c);
Task toggle_pane_zoom(PanesSlice& self, const App& app, const Command&);
Task focus_pane(PanesSlice& self, const App& app, const Command& c);
Task restart_shell(PanesSlice& self, const App& app, const Command&);
Task move_view(PanesSlice& self, const App& app, const Command& c);
Task copy_last_output(PanesSlice& self, const App& app, const Command&);
Task insert_last_output(PanesSlice& self, const App& app, const Command&);
Task copy(PanesSlice& self, const App& app, const Command&);
Task paste(PanesSlice& self, const App& app, const Command&);
}  // namespace run

namespace labels {
std::string shell_tab_label(const App& app, const Command& c);
std::string ssh_tab_label(const App& app, const Command& c);
}  // namespace labels

}  // namespace brisklane::app
