#pragma once
// Text the application types into a terminal for the user: dropped and
// selected paths, agent mentions, prompts and a command's output. All of it
// goes in like a paste and is never followed by Enter; text that would run
// command lines in a program without bracketed paste waits for the user.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/app.hpp"
#include "app/message.hpp"

namespace brisklane::terminal {
class TerminalSession;
}

namespace brisklane::app {

// The live session of a pane; none before its shell starts and after it ends.
terminal::TerminalSession* pane_session(App& app, std::uint64_t pane_id);

// The focused terminal's folder, else the application's start folder.
std::filesystem::path work_folder(const App& app);

// The one way this application sends text to a terminal. A pane that is
// gone, or has no session, drops the text.
void paste_into_pane(App& app, std::uint64_t pane_id, std::string text);
void paste_into_focused_pane(App& app, std::string text);

// Makes the pane the focused one, switching to its tab when needed.
void focus_pane_by_id(App& app, std::uint64_t pane_id);

// Marks every pane of the active tab to be drawn again.
void refresh_active_tab(App& app);

void set_studio_focus(App& app, bool focused);

// A path quoted for the focused terminal's shell, and one space.
void insert_quoted_path(App& app, const std::filesystem::path& path);

// The same, but as a mention where an agent runs.
void insert_path_into_terminal(App& app, const std::filesystem::path& path);

// The first agent pane with a session, the active tab first.
std::optional<std::uint64_t> find_agent_pane(const App& app);

// The last command's output of the focused terminal, handed to the agent.
Task insert_into_agent(App& app);

// Opens the Prompt Studio; the menu bar and the palette close.
Task open_prompt_studio(App& app);

}  // namespace brisklane::app
