#pragma once
// The window draws from copies, never from the live terminal: a snapshot is
// the visible part of the grid with every colour resolved, the cursor and
// the prompt marks of the visible rows. Also here: finding prompts in the
// grid by their prompt links, used by prompt jumps and the last command's
// output.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "terminal/modes.hpp"
#include "terminal/colors.hpp"
#include "terminal/shared_state.hpp"
#include "vt/fair_lock.hpp"
#include "vt/terminal.hpp"

namespace brisklane::terminal {

class TerminalSession;

enum class CursorShape : std::uint8_t { Block, Underline, Beam, HollowBlock };

struct SnapshotCell {
  std::optional<std::string> zero_width;
  char32_t ch = U' ';
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool wide = false;
  bool wide_spacer = false;
  Rgb fg;
  Rgb bg;

  bool operator==(const SnapshotCell&) const = default;
};

enum class MarkOutcome : std::uint8_t { Plain, InProgress, Succeeded, Failed };

struct PromptMarkRow {
  std::uint32_t row = 0;
  MarkOutcome outcome = MarkOutcome::Plain;
  std::int32_t exit_code = 0;

  bool operator==(const PromptMarkRow&) const = default;
};

struct TerminalSnapshot {
  std::vector<SnapshotCell> cells;  // row by row, columns x lines
  std::vector<PromptMarkRow> prompt_marks;
  std::uint32_t cursor_column = 0;
  std::uint32_t cursor_row = 0;
  Rgb cursor_color;
  std::optional<CursorShape> cursor_shape;  // none: hidden or out of view
  std::uint32_t columns = 0;
  std::uint32_t lines = 0;
  std::uint32_t display_offset = 0;
  std::uint32_t history_size = 0;
  Rgb background;

  const SnapshotCell& at(std::uint32_t column, std::uint32_t row) const {
    return cells[column + row * columns];
  }
};

// Equal for drawing: the same cells, cursor, marks, sizes and scroll position.
bool snapshot_unchanged(const TerminalSnapshot& a, const TerminalSnapshot& b);

struct PromptRow {
  std::optional<std::uint64_t> number;
  std::int32_t line = 0;
  bool operator==(const PromptRow&) const = default;
};

struct PromptLinkRef {
  std::string id;
  std::optional<std::uint64_t> number;
  bool operator==(const PromptLinkRef&) const = default;
};

// The first prompt link of a grid line, from the left.
std::optional<PromptLinkRef> find_prompt_marks(const vt::Terminal& term, int line);

// Every prompt of the grid, oldest first; a prompt wrapped over several rows
// counts once, at its first row.
std::vector<PromptRow> prompt_rows(const vt::Terminal& term);

TerminalModes terminal_modes(const vt::Terminal& term);

TerminalSnapshot build_snapshot(const vt::Terminal& term, const TerminalPalette& palette,
                                const SharedSessionState& state);

struct SnapshotResult {
  TerminalModes modes;
  std::optional<TerminalSnapshot> snapshot;  // none: unchanged since `previous`
};

// Clears the session's pending wake-up first, so output from now on wakes the
// pane again.
SnapshotResult take_snapshot(TerminalSession& session, const TerminalPalette& palette,
                             const TerminalSnapshot* previous);

// The snapshot of an ended session from the handles the pane kept.
TerminalSnapshot take_snapshot_into(vt::FairMutex<vt::Terminal>& term, SharedSession& shared,
                                    const TerminalPalette& palette);

}  // namespace brisklane::terminal
