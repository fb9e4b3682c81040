#pragma once
// The terminal pane record and its glue: starting, restarting and
// refreshing a pane's session, applying the session's events by pane id and
// generation, and turning what the pane widget reports into pane actions.
// Main thread only; the session's reader thread reaches a pane only through
// its event channel and the locks taken inside a snapshot.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/agent_kind.hpp"
#include "app/panes/pane_action.hpp"
#include "app/style/theme.hpp"
#include "terminal/colors.hpp"
#include "terminal/events.hpp"
#include "terminal/filelink.hpp"
#include "terminal/input.hpp"
#include "terminal/modes.hpp"
#include "terminal/session.hpp"
#include "terminal/shell.hpp"
#include "terminal/snapshot.hpp"
#include "terminal/ssh.hpp"
#include "ui/cell_painter.hpp"
#include "ui/terminal_canvas.hpp"

namespace brisklane::app {
using terminal::ProgramKind;
using terminal::SessionEvent;
using terminal::ShellProfile;
using terminal::SshHost;
}  // namespace brisklane::app

namespace brisklane::app::panes {

inline constexpr std::string_view kPaneTarget = "brisklane::terminal_pane";

using ui::CellPoint;
using ui::CellSide;
using Instant = std::chrono::steady_clock::time_point;

struct PaneState {
  struct Active {
    friend bool operator==(const Active&, const Active&) = default;
  };
  struct Exited {
    bool has_code = false;
    std::int32_t code = 0;
    friend bool operator==(const Exited&, const Exited&) = default;
  };
  struct StartFailed {
    std::string message;
    friend bool operator==(const StartFailed&, const StartFailed&) = default;
  };
  std::variant<Active, Exited, StartFailed> state;
  friend bool operator==(const PaneState&, const PaneState&) = default;
};

// What a session event asks of the dispatcher.
struct PaneEventOutcome {
  struct Nothing {};
  struct ClosePane {};
  struct StoreClipboard {
    std::string text;
  };
  struct FolderChanged {};
  struct Attention {};
  using Value = std::variant<Nothing, ClosePane, StoreClipboard, FolderChanged, Attention>;
  template <class T>
  PaneEventOutcome(T o) : outcome(std::in_place_type<T>, std::move(o)) {}  // NOLINT
  Value outcome;
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(outcome);
  }
};

// The grid and command records of a session that ended, kept visible.
struct RetainedSession {
  terminal::TerminalHandle term;
  terminal::SharedSessionHandle shared;
};

struct TerminalPane {
  std::optional<terminal::TerminalSession> session;
  ShellProfile profile;
  terminal::TerminalSnapshot snapshot;
  std::optional<std::filesystem::path> start_folder;
  std::optional<std::string> title;
  std::optional<std::filesystem::path> reported_folder;
  PaneState state;
  std::optional<Instant> started_at;
  std::optional<Instant> exited_at;
  std::optional<Instant> last_output_at;
  terminal::TerminalModes modes;
  std::uint64_t scrollback = 10000;
  bool shell_integration = true;
  // Drawing caches; both are emptied whenever a new snapshot is stored. The
  // widget draws through the first.
  // Mutable: the view reads the pane as const but fills its drawing cache.
  mutable ui::CanvasCache cache;
  mutable ui::CanvasCache preview_cache;
  std::uint64_t id = 0;
  std::optional<RetainedSession> retained;
  std::uint64_t generation = 0;
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
  bool needs_refresh = false;
  bool bell = false;
  bool awaiting_first_size = true;
  AgentKind agent = AgentKind::None;
  // The program's own status report, summarised when it last changed, so the
  // view reads it without the session's lock.
  std::optional<terminal::AgentStatus> status;
  // Read with each refresh, for the commands' enabled rules: the terminal
  // has a selection; the shell has marked prompts.
  bool selection_active = false;
  bool prompt_marks = false;
  // Events of the live session, tagged with this pane's id and generation.
  std::shared_ptr<terminal::SessionEventChannel> events;
};

// A new pane: no session yet, a blank 80 x 24 snapshot, started by the
// first size report. Prompt integration is off for remote shells and agents.
TerminalPane new_terminal_pane(std::uint64_t id, ShellProfile profile,
                               std::optional<std::filesystem::path> start_folder,
                               std::uint64_t scrollback, bool shell_integration, AgentKind agent,
                               const terminal::TerminalPalette& palette);

// The theme's terminal colours as sessions and snapshots take them.
terminal::TerminalPalette session_palette(const TerminalColors& colors);

// Every cell a space in the palette's colours, no cursor.
terminal::TerminalSnapshot blank_snapshot(std::uint32_t columns, std::uint32_t lines,
                                          const terminal::TerminalPalette& palette);

// Session size for a grid: at least 2 columns and 1 line; cell sizes rounded
// to the nearest pixel and clamped to 0-65535 (NaN gives 0).
terminal::SessionSize session_size(std::uint16_t cols, std::uint16_t rows, float cell_width,
                                   float cell_height);

// Starts (or, after an exit, starts again) the pane's shell. `wake` is
// called from the reader thread when events wait in `pane.events`. Returns
// whether the shell started; a failure is recorded in `state`.
bool start_pane_session(TerminalPane& pane, float cell_width, float cell_height,
                        const terminal::TerminalPalette& palette, std::function<void()> wake);

// Drops the session and starts a new one in the last reported folder.
bool restart_pane_session(TerminalPane& pane, float cell_width, float cell_height,
                          const terminal::TerminalPalette& palette, std::function<void()> wake);

// The widget's size report: a zero size is ignored; the first non-zero one
// starts the session, later ones resize the live session.
void apply_pane_size(TerminalPane& pane, std::uint16_t cols, std::uint16_t rows, float cell_width,
                     float cell_height, const terminal::TerminalPalette& palette,
                     std::function<void()> wake);

// Events waiting from the pane's live session, in order.
std::vector<terminal::PaneEvent> drain_session_events(TerminalPane& pane);

// Applies one event; events of another generation are dropped.
PaneEventOutcome handle_session_event(TerminalPane& pane, std::uint64_t generation,
                                      terminal::SessionEvent event, bool shown, bool focused,
                                      const terminal::TerminalPalette& palette);

// Reads the program's status summary into `status`.
void refresh_status(TerminalPane& pane);

// Takes a new snapshot into the pane when anything visible changed, under
// the terminal's lock: after the window changed the terminal itself.
void refresh_pane(TerminalPane& pane, const terminal::TerminalPalette& palette);

// On a wake-up: takes the screen the session's parser copied, without the
// terminal's lock (`refresh_pane` for sessions without a parser).
void take_published_screen(TerminalPane& pane, const terminal::TerminalPalette& palette);

CellPoint pixel_to_cell(const TerminalPane& pane, float cell_width, float cell_height,
                        const ui::Rect& bounds, std::optional<ui::Point> pointer);

// A mouse report for the program, or none when the X10 form cannot carry it.
std::optional<PaneAction> mouse_report_action(bool sgr, terminal::MouseButton button, bool pressed,
                                              std::uint32_t column, std::uint32_t line,
                                              ui::Modifiers modifiers);

// The link under a cell of the snapshot.
std::optional<terminal::LinkHit> link_at_cell(const terminal::TerminalSnapshot& snapshot,
                                              std::uint32_t column, std::uint32_t line);

// What the widget reported, as a pane action; none when nothing goes out.
std::optional<PaneAction> pane_action(const terminal::TerminalSnapshot& snapshot,
                                      const ui::CanvasAction& action);

ui::CanvasModes canvas_modes(const terminal::TerminalModes& modes);

// The snapshot as the painter's grid: the cells are the snapshot's own;
// `marks` holds the prompt marks and is reused between calls.
struct PaintScratch {
  std::vector<ui::PaintMarkRow> marks;
};
ui::PaintGrid paint_grid(const terminal::TerminalSnapshot& snapshot, PaintScratch& scratch);

}  // namespace brisklane::app::panes

namespace brisklane::app {
using panes::PaneState;
using panes::TerminalPane;
}  // namespace brisklane::app
