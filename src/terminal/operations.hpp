#pragma once
// What the main thread does with a live session: scrolling, prompt jumps,
// selection and copying, pasting, resizing, the last command's output and the
// records the output hook keeps. Locks: the terminal first, then the state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "terminal/modes.hpp"
#include "terminal/session.hpp"
#include "terminal/status.hpp"

namespace brisklane::terminal {

void scroll_session_top(TerminalSession& session);
void scroll_session_bottom(TerminalSession& session);
// Positive: towards older lines.
void scroll_lines(TerminalSession& session, std::int32_t delta);
void clear_session_history(TerminalSession& session);
// Answers whether the view moved.
bool jump_to_prompt(TerminalSession& session, bool previous);

// Starts a selection at a cell of the view (clamped into the grid).
void selection_start(TerminalSession& session, std::uint32_t column, std::uint32_t row,
                     vt::Side side, vt::SelectionType type = vt::SelectionType::Simple);
void selection_update(TerminalSession& session, std::uint32_t column, std::uint32_t row,
                      vt::Side side);
std::optional<std::string> selection_text(const TerminalSession& session);
void clear_selection(TerminalSession& session);
// A selection exists (possibly of empty text).
bool has_selection(TerminalSession& session);

TerminalModes input_modes(const TerminalSession& session);
void paste_text(TerminalSession& session, std::string_view text);
// Pastes text the application types for the user, unless it would run
// command lines: then nothing is sent and the caller asks the user first.
// The bracketed-paste mode is read under the same lock the paste is decided
// in, so a program that just switched it off is not bypassed.
enum class CheckedPaste : std::uint8_t { Sent, NeedsConfirmation };
CheckedPaste paste_text_checked(TerminalSession& session, std::string_view text);
// Typed bytes for the shell (already encoded).
void write_input(TerminalSession& session, std::string bytes);
void resize_session(TerminalSession& session, std::uint16_t columns, std::uint16_t lines,
                    std::uint16_t cell_width, std::uint16_t cell_height);
// The theme changed: colour queries are answered from the new palette.
void set_session_palette(TerminalSession& session, const TerminalPalette& palette);

bool has_prompt_marks(const TerminalSession& session);

inline constexpr std::size_t kMaxLastCommandLines = 2000;

struct LastCommandOutput {
  std::string text;
  std::optional<std::string> command;
  std::optional<std::int32_t> exit_code;
  std::size_t lines_left_out = 0;
  bool running = false;
  bool operator==(const LastCommandOutput&) const = default;
};

enum class LastCommandError : std::uint8_t { NoMarks, NoCommand, Scrolled };
std::string_view last_command_error_message(LastCommandError error);

std::variant<LastCommandOutput, LastCommandError> last_command_output(TerminalSession& session);
// The same over a locked terminal and state (for tests and retained handles).
std::variant<LastCommandOutput, LastCommandError> last_command_output_of(
    const vt::Terminal& term, const SharedSessionState& state);
// The last command's output as a message for an agent.
std::string last_command_markdown(const LastCommandOutput& output);

std::optional<CommandRecord> last_command_record(const TerminalSession& session);
bool waiting_at_prompt(const TerminalSession& session);
std::optional<AgentStatus> session_status_summary(TerminalSession& session);
// The user has seen the pane: finished status entries go.
bool clear_finished_status(TerminalSession& session);

}  // namespace brisklane::terminal
