#pragma once
// The window draws from copies, never from the live terminal: a snapshot is
// the visible part of the grid with every colour resolved, the cursor and
// the prompt marks of the visible rows. Also here: finding prompts in the
// grid by their prompt links, used by prompt jumps and the last command's
// output.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/render_cell.hpp"
#include "terminal/colors.hpp"
#include "terminal/events.hpp"
#include "terminal/modes.hpp"
#include "terminal/shared_state.hpp"
#include "vt/fair_lock.hpp"
#include "vt/terminal.hpp"

namespace brisklane::terminal {

class TerminalSession;

enum class CursorShape : std::uint8_t { Block, Underline, Beam, HollowBlock };

using base::CellMarks;
using base::RenderCell;

enum class MarkOutcome : std::uint8_t { Plain, InProgress, Succeeded, Failed };

struct PromptMarkRow {
  std::uint32_t row = 0;
  MarkOutcome outcome = MarkOutcome::Plain;
  std::int32_t exit_code = 0;

  bool operator==(const PromptMarkRow&) const = default;
};

struct TerminalSnapshot {
  std::vector<RenderCell> cells;     // row by row, columns x lines
  std::vector<CellMarks> combining;  // sorted by cell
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

  // What the rows were copied from, so that the next update copies only the
  // rows that changed. Not part of what is drawn.
  // Every colour index resolved, then the selection's text and background
  // and the palette's own foreground and background.
  using Colors = std::array<Rgb, vt::kColorCount + 4>;
  struct Source {
    std::vector<std::uint64_t> row_stamps;  // per view row; 0: copy again
    std::vector<bool> row_selected;         // the selection reached the row
    Colors colors{};
    // What `colors` was resolved from.
    bool colors_known = false;
    TerminalPalette palette{};
    std::array<std::optional<Rgb>, vt::kColorCount> overrides{};
  };
  Source source;

  const RenderCell& at(std::uint32_t column, std::uint32_t row) const {
    return cells[column + row * columns];
  }
  // The combining marks over a cell, as UTF-8; null when it has none.
  const std::string* marks_at(std::uint32_t column, std::uint32_t row) const {
    return base::find_marks(combining, column + row * columns);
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

// Brings `snapshot` up to date with the terminal, copying and comparing only
// the rows that changed since it was taken (all of them after a change of
// size, colours or a snapshot of other origin). Answers whether anything
// drawn changed. Called under the terminal's lock.
bool update_snapshot(const vt::Terminal& term, const TerminalPalette& palette,
                     const SharedSessionState& state, TerminalSnapshot& snapshot);

struct SnapshotResult {
  TerminalModes modes;
  std::optional<TerminalSnapshot> snapshot;  // none: unchanged since `previous`
};

// Clears the session's pending wake-up first, so output from now on wakes the
// pane again.
SnapshotResult take_snapshot(TerminalSession& session, const TerminalPalette& palette,
                             const TerminalSnapshot* previous);

struct SnapshotUpdate {
  TerminalModes modes;
  bool changed = false;
  bool selection = false;  // a selection is made (read under the same lock)
};

// `take_snapshot` in place: updates `snapshot` from the rows that changed.
SnapshotUpdate refresh_snapshot(TerminalSession& session, const TerminalPalette& palette,
                                TerminalSnapshot& snapshot);

// A screen copied on the parser's thread, for the window to take without
// the terminal's lock: a window that copied screens itself waited behind
// every flooding parser for its lock.
struct PublishedScreen {
  TerminalSnapshot snapshot;
  TerminalModes modes;
  bool selection = false;
};

// Holds the newest published screen until the window takes it. Its lock is
// held only to move a screen in or out.
class ScreenMailbox {
 public:
  void publish(PublishedScreen screen);
  std::optional<PublishedScreen> take();
  // Drops a screen older than a copy the caller took under the terminal's
  // lock (the parser publishes under that lock too).
  void discard();

 private:
  std::mutex mutex_;
  std::optional<PublishedScreen> ready_;
};

// On the parser's thread: brings `back` up to date under the terminal's lock
// and publishes a copy when anything drawn, the modes or the selection
// changed since the last screen it published. The palette is read from
// `proxy` under that lock, so a theme change followed by the window's own
// copy can never be overtaken by a screen in the old colours.
void publish_screen(vt::FairMutex<vt::Terminal>& term, SharedSession& shared,
                    const SessionEventProxy& proxy, PublishedScreen& back, ScreenMailbox& mailbox);

// On the window's thread: the screen published since the last call, if any,
// never waiting for the terminal. Clears the pending wake-up first, so a
// screen published from now on wakes the pane again.
std::optional<PublishedScreen> take_published_screen(TerminalSession& session);

// The same for an ended session, from the handles the pane kept.
bool refresh_snapshot(vt::FairMutex<vt::Terminal>& term, SharedSession& shared,
                      const TerminalPalette& palette, TerminalSnapshot& snapshot);

}  // namespace brisklane::terminal
