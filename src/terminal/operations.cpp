/*
 * Carries out user actions on a running session and answers questions about its last command.
 * Calls that touch the grid or the view lock the terminal, calls that read command or status
 * records lock the shared state, and last_command_output takes both. Bytes for the shell leave
 * through the session's loop_sender, and the paste and resize paths release the terminal lock
 * before using it. The last command is found by matching its record against the prompt rows still
 * in the grid, cut out as text, and can then be turned into Markdown.
 */
#include "terminal/operations.hpp"

#include <algorithm>
#include <vector>

#include "base/utf8.hpp"
#include "terminal/input.hpp"
#include "terminal/snapshot.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

// Converts a cell of the visible view into a grid point. Lines count from the top of the live
// screen and history is negative, so with a display offset of 10, view row 3 becomes line -7. The
// inner max keeps the limit at 0 for an empty grid, where the unsigned cast would otherwise wrap
// to a huge value.
vt::Point view_point(const vt::Terminal& term, std::uint32_t column, std::uint32_t row) {
  const int col =
      int(std::min<std::uint32_t>(column, std::uint32_t(std::max(0, term.columns() - 1))));
  const int r = int(std::min<std::uint32_t>(row, std::uint32_t(std::max(0, term.rows() - 1))));
  return vt::Point{r - term.display_offset(), col};
}

}  // namespace

void scroll_session_top(TerminalSession& session) {
  session.term->lock()->scroll_display_to_top();
}

void scroll_session_bottom(TerminalSession& session) {
  session.term->lock()->scroll_display_to_bottom();
}

void scroll_lines(TerminalSession& session, std::int32_t delta) {
  session.term->lock()->scroll_display(delta);
}

void clear_session_history(TerminalSession& session) {
  auto term = session.term->lock();
  term->clear_selection();
  term->clear_history();
}

// Finds the nearest prompt strictly above or below the top line of the view and scrolls it there.
// Both searches rely on prompt_rows listing prompts from oldest to newest.
bool jump_to_prompt(TerminalSession& session, bool previous) {
  auto term = session.term->lock();
  const std::vector<PromptRow> rows = prompt_rows(*term);
  const int top = -term->display_offset();
  std::optional<int> target;
  if (previous) {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      if (it->line < top) {
        target = it->line;
        break;
      }
    }
  } else {
    for (const PromptRow& row : rows) {
      if (row.line > top) {
        target = row.line;
        break;
      }
    }
  }
  const int before = term->display_offset();
  if (target) {
    // The offset is the negated line: a prompt at line -40 needs offset 40. A prompt on the live
    // screen has a line of 0 or more and gives offset 0, so jumping forward to it ends at the
    // bottom, and when already there the result is false.
    term->set_display_offset(std::min(term->history_size(), std::max(0, -*target)));
    return term->display_offset() != before;
  }
  // With no later prompt, a forward jump from a scrolled view still goes to the bottom.
  if (!previous && before > 0) {
    term->scroll_display_to_bottom();
    return true;
  }
  return false;
}

void selection_start(TerminalSession& session, std::uint32_t column, std::uint32_t row,
                     vt::Side side, vt::SelectionType type) {
  auto term = session.term->lock();
  term->start_selection(type, view_point(*term, column, row), side);
}

void selection_update(TerminalSession& session, std::uint32_t column, std::uint32_t row,
                      vt::Side side) {
  auto term = session.term->lock();
  // A drag can outlive its selection, for example when a paste clears it; the update is then
  // ignored and starts nothing new.
  if (!term->selection()) return;
  term->update_selection(view_point(*term, column, row), side);
}

// An existing selection that covers no text yields nothing here, although has_selection still
// answers true.
std::optional<std::string> selection_text(const TerminalSession& session) {
  std::string text = session.term->lock()->selection_text();
  if (text.empty()) return std::nullopt;
  return text;
}

bool has_selection(TerminalSession& session) {
  return session.term->lock()->selection().has_value();
}

void clear_selection(TerminalSession& session) {
  session.term->lock()->clear_selection();
}

// The temporary lock lasts until the modes have been copied out, so the caller gets a snapshot and
// holds no lock.
TerminalModes input_modes(const TerminalSession& session) {
  return terminal_modes(*session.term->lock());
}

void paste_text(TerminalSession& session, std::string_view text) {
  const TerminalModes modes = input_modes(session);
  std::string bytes = prepare_paste(text, modes.bracketed_paste);
  // A paste with nothing left to send keeps the scroll position and the selection.
  if (bytes.empty()) return;
  {
    auto term = session.term->lock();
    term->scroll_display_to_bottom();
    term->clear_selection();
  }
  session.loop_sender.send_input(std::move(bytes));
}

CheckedPaste paste_text_checked(TerminalSession& session, std::string_view text) {
  std::string bytes;
  {
    auto term = session.term->lock();
    const bool bracketed = terminal_modes(*term).bracketed_paste;
    // This test comes before any change, so a paste that needs confirmation leaves the view and
    // the selection as they were.
    if (paste_would_run_lines(text, bracketed)) return CheckedPaste::NeedsConfirmation;
    bytes = prepare_paste(text, bracketed);
    // Empty input counts as Sent because there is nothing to ask the user about.
    if (bytes.empty()) return CheckedPaste::Sent;
    term->scroll_display_to_bottom();
    term->clear_selection();
  }
  session.loop_sender.send_input(std::move(bytes));
  return CheckedPaste::Sent;
}

void write_input(TerminalSession& session, std::string bytes) {
  session.loop_sender.send_input(std::move(bytes));
}

void resize_session(TerminalSession& session, std::uint16_t columns, std::uint16_t lines,
                    std::uint16_t cell_width, std::uint16_t cell_height) {
  const SessionSize size{columns, lines, cell_width, cell_height};
  // Layout passes that change nothing stop here, before the grid or the shell is bothered.
  if (size == session.size) return;
  session.size = size;
  session.proxy->set_size(size);
  {
    auto term = session.term->lock();
    // A change of cell size alone, such as a new font size, must not resize the grid; only the
    // pixel size below is updated. The loop is told in both cases, since its window size carries
    // the pixels too.
    if (term->columns() != columns || term->rows() != lines) term->resize(columns, lines);
    term->set_cell_pixel_size(cell_width, cell_height);
  }
  session.loop_sender.resize(pty::WindowSize{columns, lines, cell_width, cell_height});
}

void set_session_palette(TerminalSession& session, const TerminalPalette& palette) {
  session.proxy->set_palette(palette);
}

bool has_prompt_marks(const TerminalSession& session) {
  std::lock_guard lock(session.shared->mutex);
  return session.shared->state.prompt_links_seen;
}

std::string_view last_command_error_message(LastCommandError error) {
  switch (error) {
    case LastCommandError::NoMarks:
      return "this shell does not mark its commands (no shell integration for it)";
    case LastCommandError::NoCommand:
      return "no command has run in this terminal yet";
    case LastCommandError::Scrolled:
      return "the last command is no longer in the scrollback";
  }
  return {};
}

// Picks the prompt row of the last command, reads the grid from there to the next prompt, and
// trims and shortens the text. The caller must keep both arguments locked or otherwise unchanging.
// The text starts at column 0 of the prompt row, so it includes the prompt line itself.
std::variant<LastCommandOutput, LastCommandError> last_command_output_of(
    const vt::Terminal& term, const SharedSessionState& state) {
  const std::vector<PromptRow> rows = prompt_rows(term);
  if (rows.empty()) {
    // Prompts that scrolled away or hide behind a full-screen program were
    // still marked: only a session that never saw a mark lacks integration.
    return state.prompt_marks_seen() ? LastCommandError::Scrolled : LastCommandError::NoMarks;
  }
  std::size_t chosen = 0;
  const CommandRecord* record = nullptr;
  // With command marks, the newest record that has left the prompt names the command, and its
  // prompt number locates the row. The record can outlive the row, which is reported as Scrolled.
  if (state.command_marks_seen) {
    for (auto it = state.commands.rbegin(); it != state.commands.rend(); ++it) {
      if (it->state != CommandState::AtPrompt) {
        record = &*it;
        break;
      }
    }
    if (!record) return LastCommandError::NoCommand;
    if (!record->prompt_number) return LastCommandError::Scrolled;
    bool found = false;
    for (std::size_t i = rows.size(); i-- > 0;) {
      if (rows[i].number == record->prompt_number) {
        chosen = i;
        found = true;
        break;
      }
    }
    if (!found) return LastCommandError::Scrolled;
  } else {
    if (rows.size() < 2) return LastCommandError::NoCommand;
    chosen = rows.size() - 2;
  }

  const vt::Point start{rows[chosen].line, 0};
  int end_line = chosen + 1 < rows.size() ? rows[chosen + 1].line - 1 : term.cursor().point.line;
  // Keeps the range from running backwards when the computed end lies above the prompt row.
  end_line = std::max(end_line, start.line);
  const std::string raw = term.text_range(start, vt::Point{end_line, term.columns() - 1});

  std::vector<std::string_view> lines;
  const std::string_view all = base::trim_unicode_space_end(raw);
  std::size_t pos = 0;
  // The <= makes empty text yield one empty line; after the last piece, pos is all.size() + 1 and
  // the loop ends.
  while (pos <= all.size()) {
    std::size_t nl = all.find('\n', pos);
    if (nl == std::string_view::npos) nl = all.size();
    std::string_view line = all.substr(pos, nl - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(base::trim_unicode_space_end(line));
    pos = nl + 1;
  }

  LastCommandOutput out;
  // Keeps the end of long output: 2500 lines leave out the first 500.
  const std::size_t first =
      lines.size() > kMaxLastCommandLines ? lines.size() - kMaxLastCommandLines : 0;
  out.lines_left_out = first;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i != first) out.text.push_back('\n');
    out.text.append(lines[i]);
  }
  if (record) {
    out.command = record->command;
    if (record->state == CommandState::Finished) out.exit_code = record->exit_code;
    out.running = record->state == CommandState::Running;
  }
  return out;
}

std::variant<LastCommandOutput, LastCommandError> last_command_output(TerminalSession& session) {
  // Both locks stay held throughout, so rows and records cannot change while they are matched.
  auto term = session.term->lock();
  std::lock_guard lock(session.shared->mutex);
  return last_command_output_of(*term, session.shared->state);
}

std::string last_command_markdown(const LastCommandOutput& output) {
  std::vector<std::string> notes;
  if (output.command) {
    std::string command = *output.command;
    // A backtick inside the command would close the code span it is placed in, so each becomes an
    // apostrophe.
    std::replace(command.begin(), command.end(), '`', '\'');
    notes.push_back("`" + command + "`");
  }
  if (output.running) {
    notes.push_back("still running");
  } else if (output.exit_code) {
    notes.push_back("exit code " + std::to_string(*output.exit_code));
  }
  std::string text = "Output of the last command in my terminal";
  if (!notes.empty()) {
    text += " (";
    for (std::size_t i = 0; i < notes.size(); ++i) {
      if (i) text += ", ";
      text += notes[i];
    }
    text += ")";
  }
  text += ":\n";
  if (output.lines_left_out != 0)
    text += "(the first " + std::to_string(output.lines_left_out) + " lines are left out)\n";
  std::size_t longest = 0, run = 0;
  for (char c : output.text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // The fence must be longer than any run of backticks in the output, or that run could close it
  // early: a run of three gives a fence of four, and output without backticks gets the minimum of
  // three.
  const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
  text += fence + "text\n" + output.text + "\n" + fence;
  return text;
}

// Returns a copy, which stays valid after the state lock is released.
std::optional<CommandRecord> last_command_record(const TerminalSession& session) {
  std::lock_guard lock(session.shared->mutex);
  const auto& commands = session.shared->state.commands;
  for (auto it = commands.rbegin(); it != commands.rend(); ++it)
    if (it->state != CommandState::AtPrompt) return *it;
  return std::nullopt;
}

// Looks at the newest record alone; a session without records answers false.
bool waiting_at_prompt(const TerminalSession& session) {
  std::lock_guard lock(session.shared->mutex);
  const auto& commands = session.shared->state.commands;
  return !commands.empty() && commands.back().state == CommandState::AtPrompt;
}

std::optional<AgentStatus> session_status_summary(TerminalSession& session) {
  std::lock_guard lock(session.shared->mutex);
  return program_status_summary(session.shared->state.status);
}

bool clear_finished_status(TerminalSession& session) {
  std::lock_guard lock(session.shared->mutex);
  return remove_finished_status(session.shared->state.status);
}

}  // namespace brisklane::terminal
