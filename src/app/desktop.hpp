#pragma once
// Small operations that commands and messages share: the desktop opener, the
// prompts folder, taking the keys away from text inputs, moving the focus
// between panes, and shortening titles.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.hpp"
#include "app/command.hpp"
#include "app/message.hpp"

namespace brisklane::app {

// The desktop's opener: files, folders and links go to the user's default
// program for them.
inline constexpr std::string_view kOpener = "xdg-open";

// The file written into a newly created prompts folder.
inline constexpr std::string_view kExampleTemplateName = prompts::kExampleTemplateName;
inline constexpr std::string_view kExampleTemplate = prompts::kExampleTemplate;

// Starts `program` (found on PATH, run by its absolute path) with the one
// argument, without a shell and without waiting; the child is reaped by a
// thread of its own. Returns the error text when it could not be started.
std::optional<std::string> spawn_detached(std::string_view program, const std::string& argument);

// Opens a file in the user's editor for it. Failure: "could not open {} with {}: {}".
std::optional<std::string> open_in_notepad(const std::filesystem::path& path);

// Creates the folder with its example template when it does not exist, then
// shows it in the file manager.
std::optional<std::string> open_templates_folder(const std::filesystem::path& folder);

// Opens a plain http(s) link in the default browser; anything else is refused.
std::optional<std::string> open_link(std::string_view text);

// Why a link may not be opened; none for a plain http(s) link.
std::optional<std::string> link_refusal(std::string_view text);

// Runs `program` (found on PATH) with the one argument and waits for it to
// end, reading what it writes to standard error. None when it exited with 0;
// else one line: its first line of error output, or how it ended. Blocks:
// for job threads.
std::optional<std::string> run_opener(std::string_view program, const std::string& argument);

// The error line of a failed opener: the first non-blank line of its error
// output, made printable and cut to 200 characters, else its exit status.
std::string opener_failure_text(std::string_view error_output, std::optional<int> exit_code,
                                std::optional<int> signal);

// The prompts folder that belongs to a settings file: "prompts" beside it.
std::optional<std::filesystem::path> prompts_folder(const std::filesystem::path& settings_path);

// Takes the keyboard away from every text input so keys reach the terminal.
Task unfocus_task();

// Moves the tab's focus to the pane next to the focused one; false when
// there is none that way (or no focused pane).
bool focus_adjacent(Tab& tab, PaneDirection direction);

// The pane's slot in the tab, as the grid's leaf node; none when absent.
std::optional<std::uint64_t> pane_slot_in_tab(const Tab& tab, std::uint64_t pane_id);

// The folder a new tab opens in for the explorer's selected entry: a file's
// parent folder, else the entry itself.
std::filesystem::path selected_folder(const std::filesystem::path& entry, bool is_folder);

// At most 28 characters: longer text keeps 27 and gets "…".
std::string shorten_label(std::string_view text);

}  // namespace brisklane::app
