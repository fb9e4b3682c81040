#pragma once
// What the panes slice lets every other slice do with the tabs and
// terminals; the rest of the slice is its own. Opening a tab,
// the focused pane's session and folder, focusing and redrawing panes, and
// text typed into a terminal for the user (dropped and selected paths, agent
// mentions, a command's output). Typed text goes in like a paste and is never
// followed by Enter; text that would run command lines in a program without
// bracketed paste waits for the user.
//
// A function that changes the panes takes their record to change and the
// whole state to read, and asks what it needs of another slice (the keys, a
// notice) in the task it returns: the panes slice and the spine call it.
// Another slice reads with the functions taking `const App&` and asks for
// the rest with the messages `OpenTab`, `PasteIntoPane`, `InsertQuotedPath`,
// `GoToPane` and `RefreshPanes`.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::terminal {
class TerminalSession;
}

namespace brisklane::app {

inline constexpr std::string_view kNoShellMessage = "No supported shell was found on this system.";

// The header's tab strip, and the id of tab `index` in it, which the update
// keeps in view.
inline constexpr std::string_view kTabStripId = "brisklane-tabs";
inline std::string tab_entry_id(std::size_t index) {
  return "tab-entry-" + std::to_string(index);
}

// The live session of a pane; none before its shell starts and after it ends.
// A read of the App hands it out to change: the session is the pane's
// terminal engine (its own lock and threads), not state of a slice's record,
// so a search or a selection set on it acts on the engine.
terminal::TerminalSession* pane_session(const App& app, std::uint64_t pane_id);

// The focused terminal's folder, else the application's start folder.
std::filesystem::path work_folder(const App& app);

// The one way this application sends text to a terminal. A pane that is
// gone, or has no session, drops the text.
void paste_into_pane(PanesSlice& self, const App& app, std::uint64_t pane_id, std::string text);
void paste_into_focused_pane(PanesSlice& self, const App& app, std::string text);

// Makes the pane the focused one, switching to its tab when needed, and asks
// for the keys for the terminal.
Task focus_pane_by_id(PanesSlice& self, const App& app, std::uint64_t pane_id);

// Marks every pane of the active tab to be drawn again.
void refresh_active_tab(PanesSlice& self, const App& app);

// A path quoted for the focused terminal's shell, and one space; asks the
// explorer to let go of the keys.
Task insert_quoted_path(PanesSlice& self, const App& app, const std::filesystem::path& path);

// The same, but as a mention where an agent runs.
Task insert_path_into_terminal(PanesSlice& self, const App& app, const std::filesystem::path& path);

// The first agent pane with a session, the active tab first.
std::optional<std::uint64_t> find_agent_pane(const App& app);

// The last command's output of the focused terminal, handed to the agent.
Task insert_into_agent(PanesSlice& self, const App& app);

// Shell choice: the detected shell at `index`; without one, the shell named
// by the default_shell setting (ASCII case ignored), else the first detected.
std::optional<ShellProfile> choose_profile(const App& app, std::optional<std::size_t> index);

// Creates a pane record (no session yet) and returns its id.
std::uint64_t new_terminal_pane(PanesSlice& self, const App& app, const ShellProfile& profile,
                                std::optional<std::filesystem::path> folder, AgentKind agent);

// The window holds no more tabs, and a tab no more panes, than the session
// file keeps: what is built can always be restored.
inline constexpr std::string_view kTooManyTabsNotice =
    "No new tab: 32 tabs are open, the most a workspace keeps. Close a tab first.";

// Appends a tab holding only `pane_id` and makes it the active tab, with the
// keys (see give_keys_to_terminal). At the tab limit the pane record is
// dropped and the notice says why.
Task push_tab(PanesSlice& self, const App& app, std::uint64_t pane_id);

// The ask by which the focused terminal takes the keys from the viewer, the
// explorer and the studio.
Task give_keys_to_terminal();

// Where the keys were before something that may open terminals.
struct KeysBefore {
  std::uint64_t first_new_pane = 0;
  std::uint64_t focused_pane = 0;  // 0: none
};
KeysBefore keys_before(const App& app);

// When a terminal opened since `before` has the keys, the task that takes
// them from every text input too; else none.
Task keys_to_new_terminal(const App& app, const KeysBefore& before);

// Appends a tab with one pane and makes it active; with no shell at all the
// workspace message says so and nothing opens; at the tab limit the notice
// says so and nothing opens.
Task new_tab_with_shell(PanesSlice& self, const App& app, std::optional<std::size_t> index,
                        std::optional<std::filesystem::path> folder);

void refresh_pane_by_id(PanesSlice& self, const App& app, std::uint64_t pane_id);

// Copies the focused pane's selection to the clipboard, with the platform's
// line breaks. The selection stays: it is also the primary selection.
Task copy_selection(const App& app);

// Every LF as CR LF: the clipboard's line breaks on Windows.
std::string crlf_line_breaks(std::string_view text);

// Copied text with the platform's line breaks: LF here, CR LF on Windows.
std::string clipboard_line_breaks(std::string text);

}  // namespace brisklane::app
