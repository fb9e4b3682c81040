/*
 * Runs the life of one pane's terminal session and keeps the snapshot that is drawn for it. Each
 * start takes a new generation number, and `handle_session_event` ignores events stamped with
 * another one. While a session lives, `refresh_pane` or `take_published_screen` brings the
 * snapshot up to date; after an exit, the retained terminal serves as the source. Effects beyond
 * the pane, such as closing it or writing the clipboard, are returned as an outcome for the caller
 * to carry out. The remaining functions translate between terminal and widget types.
 */
#include "app/panes/terminal_pane.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "log/log.hpp"
#include "terminal/input.hpp"
#include "terminal/operations.hpp"
#include "terminal/status.hpp"

namespace brisklane::app::panes {

namespace {

// Out-of-range values are settled before the cast, since converting a float that does not fit the
// integer type is undefined. NaN, zero and negatives give 0, 8.5 gives 9, and 70000 gives 65535.
std::uint16_t pixel_size(float v) {
  if (std::isnan(v) || v <= 0) return 0;
  const float r = std::round(v);
  return r >= 65535.0f ? 65535 : static_cast<std::uint16_t>(r);
}

// The pictures drawn from the old snapshot are stale.
void snapshot_changed(TerminalPane& pane) {
  pane.cache.clear();
  pane.preview_cache.clear();
}

// Replacing the snapshot and clearing the picture caches belong together; code that writes
// `pane.snapshot` directly must call `snapshot_changed` itself.
void store_snapshot(TerminalPane& pane, terminal::TerminalSnapshot snapshot) {
  pane.snapshot = std::move(snapshot);
  snapshot_changed(pane);
}

ui::Rgb8 rgb8(const terminal::Rgb& c) {
  return {c.r, c.g, c.b};
}

}  // namespace

terminal::TerminalPalette session_palette(const TerminalColors& colors) {
  // Stops the build if the two colour tables differ in length, which is what keeps `colors[i]` in
  // range below.
  static_assert(std::tuple_size_v<TerminalColors> == terminal::kPaletteSize);
  terminal::TerminalPalette out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = {colors[i].r, colors[i].g, colors[i].b};
  return out;
}

terminal::TerminalSnapshot blank_snapshot(std::uint32_t columns, std::uint32_t lines,
                                          const terminal::TerminalPalette& palette) {
  terminal::TerminalSnapshot s;
  s.columns = columns;
  s.lines = lines;
  s.background = palette[terminal::kPaletteBackground];
  s.cursor_color = palette[terminal::kPaletteCursor];
  terminal::RenderCell blank;
  blank.fg = rgb8(palette[terminal::kPaletteForeground]);
  blank.bg = rgb8(palette[terminal::kPaletteBackground]);
  // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and leave the grid
  // without cells.
  s.cells.assign(static_cast<std::size_t>(columns) * lines, blank);
  return s;
}

TerminalPane new_terminal_pane(std::uint64_t id, ShellProfile profile,
                               std::optional<std::filesystem::path> start_folder,
                               std::uint64_t scrollback, bool shell_integration, AgentKind agent,
                               const terminal::TerminalPalette& palette) {
  TerminalPane pane;
  pane.id = id;
  // Remote programs and agents get no shell integration, whatever the caller asks for.
  // `profile.kind` has to be read before `profile` is moved on the next line.
  pane.shell_integration =
      shell_integration && profile.kind != ProgramKind::Remote && agent == AgentKind::None;
  pane.profile = std::move(profile);
  pane.start_folder = std::move(start_folder);
  pane.scrollback = scrollback;
  pane.agent = agent;
  // A placeholder grid, so that the pane has something to draw before its session exists.
  pane.snapshot = blank_snapshot(80, 24, palette);
  return pane;
}

// Raises the grid to at least 2 columns by 1 line, so 0 by 0 becomes 2 by 1. Unusable cell sizes
// are passed on as 0.
terminal::SessionSize session_size(std::uint16_t cols, std::uint16_t rows, float cell_width,
                                   float cell_height) {
  terminal::SessionSize size;
  size.columns = std::max<std::uint16_t>(cols, 2);
  size.lines = std::max<std::uint16_t>(rows, 1);
  size.cell_width = pixel_size(cell_width);
  size.cell_height = pixel_size(cell_height);
  return size;
}

bool start_pane_session(TerminalPane& pane, float cell_width, float cell_height,
                        const terminal::TerminalPalette& palette, std::function<void()> wake) {
  // Advanced before anything can fail, so events of the previous session are stale even if this
  // start does not succeed.
  const std::uint64_t generation = ++pane.generation;
  auto channel = terminal::SessionEventChannel::create(std::move(wake));

  terminal::SessionOptions options;
  options.profile = pane.profile;
  if (pane.start_folder) options.cwd = pane.start_folder->string();
  options.size = session_size(pane.cols, pane.rows, cell_width, cell_height);
  // Saturates instead of wrapping: a scrollback of 5000000000 becomes 4294967295.
  options.scrollback = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(pane.scrollback, std::numeric_limits<std::uint32_t>::max()));
  options.shell_integration = pane.shell_integration;
  options.palette = palette;

  // The sender is made for this generation, which is how events queued by different sessions are
  // told apart later.
  auto started = terminal::spawn_session(std::move(options), channel->sender(pane.id, generation));
  if (!started) {
    const std::string error = started.error_text();
    log::write(log::Level::error, kPaneTarget, "failed to start session: " + error,
               {{"shell", pane.profile.program}});
    // The error is kept in the state for the pane to show. The snapshot is not touched, and the
    // new channel is closed because no session will feed it.
    pane.state.state = PaneState::StartFailed{error};
    pane.started_at.reset();
    pane.exited_at.reset();
    channel->close();
    return false;
  }
  // The old channel is closed before its session ends, and is replaced only once the new session
  // is stored.
  if (pane.events) pane.events->close();
  pane.session.reset();  // ends the old shell before the new one is stored
  pane.session.emplace(std::move(started).value());
  pane.events = std::move(channel);
  // The kept terminal of an exited session is no longer needed, and the title, bell and times
  // reset below belonged to the earlier program.
  pane.retained.reset();
  pane.state.state = PaneState::Active{};
  pane.started_at = std::chrono::steady_clock::now();
  pane.exited_at.reset();
  pane.last_output_at.reset();
  pane.title.reset();
  pane.bell = false;
  // Comes last because it reads from the new session; until then the snapshot still shows the old
  // screen.
  refresh_pane(pane, palette);
  return true;
}

bool restart_pane_session(TerminalPane& pane, float cell_width, float cell_height,
                          const terminal::TerminalPalette& palette, std::function<void()> wake) {
  // Ends the old shell before the new one is spawned, whereas `start_pane_session` alone would
  // spawn first. If the spawn then fails, the pane is left without a session.
  pane.session.reset();
  // The folder last reported by the shell becomes the start folder, and remains so for later
  // restarts.
  if (pane.reported_folder) pane.start_folder = pane.reported_folder;
  return start_pane_session(pane, cell_width, cell_height, palette, std::move(wake));
}

void apply_pane_size(TerminalPane& pane, std::uint16_t cols, std::uint16_t rows, float cell_width,
                     float cell_height, const terminal::TerminalPalette& palette,
                     std::function<void()> wake) {
  // A zero size is no usable size: the recorded one stays, and a pane awaiting its first size goes
  // on waiting.
  if (cols == 0 || rows == 0) return;
  pane.cols = cols;
  pane.rows = rows;
  if (pane.awaiting_first_size) {
    // Cleared before the start, so a failed start is not tried again at each later resize.
    pane.awaiting_first_size = false;
    start_pane_session(pane, cell_width, cell_height, palette, std::move(wake));
    return;
  }
  // The size was recorded above, so a later start uses it even though there is no session to
  // resize now.
  if (!pane.session) return;
  // The session gets the raised minimums, not the raw values: a one-column pane runs a two-column
  // terminal.
  const terminal::SessionSize size = session_size(cols, rows, cell_width, cell_height);
  terminal::resize_session(*pane.session, size.columns, size.lines, size.cell_width,
                           size.cell_height);
  refresh_pane(pane, palette);
}

std::vector<terminal::PaneEvent> drain_session_events(TerminalPane& pane) {
  if (!pane.events) return {};
  return pane.events->drain();
}

PaneEventOutcome handle_session_event(TerminalPane& pane, std::uint64_t generation,
                                      terminal::SessionEvent event, bool shown, bool focused,
                                      const terminal::TerminalPalette& palette) {
  using E = terminal::SessionEvent;
  // Events from a replaced session must not alter its successor; a late exit would otherwise end
  // the new shell.
  if (generation != pane.generation) return PaneEventOutcome::Nothing{};
  auto& value = event.event;
  if (std::holds_alternative<E::Wakeup>(value)) {
    pane.last_output_at = std::chrono::steady_clock::now();
    if (shown) {
      take_published_screen(pane, palette);
    } else {
      // A hidden pane just notes that its snapshot is behind, which spares copying a screen that
      // nobody sees.
      pane.needs_refresh = true;
    }
    return PaneEventOutcome::Nothing{};
  }
  if (auto* title = std::get_if<E::Title>(&value)) {
    pane.title = std::move(title->text);
    return PaneEventOutcome::Nothing{};
  }
  if (std::holds_alternative<E::TitleReset>(value)) {
    pane.title.reset();
    return PaneEventOutcome::Nothing{};
  }
  if (std::holds_alternative<E::Bell>(value)) {
    if (focused) return PaneEventOutcome::Nothing{};
    pane.bell = true;
    return PaneEventOutcome::Attention{};
  }
  if (auto* clip = std::get_if<E::ClipboardStore>(&value)) {
    return PaneEventOutcome::StoreClipboard{std::move(clip->text)};
  }
  if (auto* exit = std::get_if<E::Exit>(&value)) {
    // The last output is copied while the session is still there. Its terminal and shared state
    // then move to `retained`, from which `refresh_pane` can redraw, for example after a palette
    // change.
    refresh_pane(pane, palette);
    if (pane.session) {
      pane.retained = RetainedSession{pane.session->term, pane.session->shared};
      pane.session.reset();
    }
    // A missing exit code is stored as false with 0, which keeps it distinct from a real 0.
    pane.state.state = PaneState::Exited{exit->code.has_value(), exit->code.value_or(0)};
    pane.exited_at = std::chrono::steady_clock::now();
    // Only a known code of 0 closes the pane. With code 1, or none, it stays open with its last
    // screen.
    if (exit->code && *exit->code == 0) return PaneEventOutcome::ClosePane{};
    return PaneEventOutcome::Nothing{};
  }
  if (auto* cwd = std::get_if<E::Cwd>(&value)) {
    // Folders of ssh and docker shells are not on this computer.
    if (pane.profile.kind == ProgramKind::Remote) return PaneEventOutcome::Nothing{};
    std::filesystem::path folder(cwd->path);
    // A shell may report the same folder again and again; only a different one counts as a change.
    if (pane.reported_folder && *pane.reported_folder == folder) return PaneEventOutcome::Nothing{};
    pane.reported_folder = std::move(folder);
    return PaneEventOutcome::FolderChanged{};
  }
  if (std::holds_alternative<E::StatusChanged>(value)) {
    // The finished status is cleared before the summary is read, otherwise the pane would go on
    // showing a result the user is already looking at.
    if (focused) {
      pane.bell = false;
      if (pane.session) terminal::clear_finished_status(*pane.session);
      refresh_status(pane);
      return PaneEventOutcome::Nothing{};
    }
    refresh_status(pane);
    // Attention is raised for work that finished, failed or is blocked; other states just update
    // the summary.
    const auto& summary = pane.status;
    if (summary && (summary->state == terminal::StatusState::Done ||
                    summary->state == terminal::StatusState::Error ||
                    summary->state == terminal::StatusState::Blocked))
      return PaneEventOutcome::Attention{};
  }
  return PaneEventOutcome::Nothing{};
}

void refresh_status(TerminalPane& pane) {
  pane.status = pane.session ? terminal::session_status_summary(*pane.session) : std::nullopt;
}

namespace {

// Needs a live session, since it dereferences `pane.session`. The keyboard flags are compared
// before `pane.modes` is overwritten, so only a change is logged.
void take_modes(TerminalPane& pane, const terminal::TerminalModes& modes, bool selection) {
  if (modes.kitty_flags != pane.modes.kitty_flags) {
    log::write(log::Level::info, kPaneTarget, "program changed kitty keyboard flags",
               {{"shell", pane.profile.name}, {"flags", std::to_string(modes.kitty_flags)}});
  }
  pane.modes = modes;
  pane.selection_active = selection;
  pane.prompt_marks = terminal::has_prompt_marks(*pane.session);
}

}  // namespace

void take_published_screen(TerminalPane& pane, const terminal::TerminalPalette& palette) {
  // Without a session or a published screen there is nothing to take, so the full refresh does the
  // work.
  if (!pane.session || !pane.session->screen) {
    refresh_pane(pane, palette);
    return;
  }
  // Cleared even if no screen is taken below, because the snapshot is then already newer.
  pane.needs_refresh = false;
  auto screen = terminal::take_published_screen(*pane.session);
  // None: a copy taken since under the terminal's lock is newer.
  if (!screen) return;
  take_modes(pane, screen->modes, screen->selection);
  store_snapshot(pane, std::move(screen->snapshot));
}

void refresh_pane(TerminalPane& pane, const terminal::TerminalPalette& palette) {
  // The source is the live session if there is one, then the retained terminal, then a blank grid.
  // The first two update the snapshot in place and report whether it changed, so unchanged screens
  // keep their cached pictures.
  if (pane.session) {
    auto result = terminal::refresh_snapshot(*pane.session, palette, pane.snapshot);
    take_modes(pane, result.modes, result.selection);
    log::write(log::Level::trace, kPaneTarget, "terminal refresh",
               {{"changed", result.changed ? "true" : "false"}});
    if (result.changed) snapshot_changed(pane);
  } else if (pane.retained && pane.retained->term && pane.retained->shared) {
    if (terminal::refresh_snapshot(*pane.retained->term, *pane.retained->shared, palette,
                                   pane.snapshot))
      snapshot_changed(pane);
  } else {
    // Keeps the current grid size, and is compared before storing so that repeated refreshes of an
    // empty pane do not clear the caches.
    auto s = blank_snapshot(pane.snapshot.columns, pane.snapshot.lines, palette);
    if (!terminal::snapshot_unchanged(s, pane.snapshot)) store_snapshot(pane, std::move(s));
  }
  pane.needs_refresh = false;
}

CellPoint pixel_to_cell(const TerminalPane& pane, float cell_width, float cell_height,
                        const ui::Rect& bounds, std::optional<ui::Point> pointer) {
  // Uses the snapshot's grid rather than `pane.cols` and `pane.rows`, so the result is a cell that
  // is actually drawn.
  return ui::cell_at(bounds, pointer, cell_width, cell_height, pane.snapshot.columns,
                     pane.snapshot.lines);
}

std::optional<PaneAction> mouse_report_action(bool sgr, terminal::MouseButton button, bool pressed,
                                              std::uint32_t column, std::uint32_t line,
                                              ui::Modifiers modifiers) {
  auto bytes = terminal::encode_mouse_report(button, pressed, column, line,
                                             {modifiers.shift, modifiers.ctrl, modifiers.alt}, sgr);
  // No bytes means the encoder has no report for this input, and so there is no action. Otherwise
  // a button press asks for focus, while releases and motion do not.
  if (!bytes) return std::nullopt;
  return PaneAction::MouseReport{std::move(*bytes),
                                 pressed && button != terminal::MouseButton::Motion};
}

std::optional<terminal::LinkHit> link_at_cell(const terminal::TerminalSnapshot& snapshot,
                                              std::uint32_t column, std::uint32_t line) {
  // Checks the line and that the cell list is complete before indexing. The column is not checked
  // here but handed to `link_at_column`.
  if (line >= snapshot.lines ||
      snapshot.cells.size() < std::size_t{snapshot.columns} * snapshot.lines)
    return std::nullopt;
  std::vector<terminal::RowGlyph> row;
  row.reserve(snapshot.columns);
  for (std::uint32_t c = 0; c < snapshot.columns; ++c) {
    const auto& cell = snapshot.at(c, line);
    // A wide character fills two cells but gives one glyph of width 2. With one at column 0 and
    // "a" after it, the row holds glyphs at columns 0 and 2, so columns still match the screen.
    if (cell.wide_spacer) continue;
    row.push_back({cell.ch, c, static_cast<std::uint8_t>(cell.wide ? 2 : 1)});
  }
  return terminal::link_at_column(row, column);
}

std::optional<PaneAction> pane_action(const terminal::TerminalSnapshot& snapshot,
                                      const ui::CanvasAction& action) {
  using A = ui::CanvasAction;
  return std::visit(
      [&](const auto& a) -> std::optional<PaneAction> {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, A::Resize>) {
          // Clamped because a plain cast would turn 65536 into 0, which `apply_pane_size` ignores.
          return PaneAction::Resize{
              static_cast<std::uint16_t>(std::min<std::uint32_t>(a.columns, 65535)),
              static_cast<std::uint16_t>(std::min<std::uint32_t>(a.lines, 65535))};
        } else if constexpr (std::is_same_v<T, A::Scroll>) {
          return PaneAction::Scroll{a.lines};
        } else if constexpr (std::is_same_v<T, A::SelectStart>) {
          return PaneAction::SelectStart{a.point, a.kind};
        } else if constexpr (std::is_same_v<T, A::SelectUpdate>) {
          return PaneAction::SelectUpdate{a.point};
        } else if constexpr (std::is_same_v<T, A::SelectEnd>) {
          return PaneAction::SelectEnd{};
        } else if constexpr (std::is_same_v<T, A::Report>) {
          const ui::ReportRequest& r = a.request;
          ui::Modifiers mods;
          mods.shift = r.shift;
          mods.ctrl = r.ctrl;
          mods.alt = r.alt;
          // The cast relies on the widget numbering its buttons as `terminal::MouseButton` does.
          auto one = mouse_report_action(r.sgr, static_cast<terminal::MouseButton>(r.button),
                                         r.pressed, r.column, r.line, mods);
          if (!one) return std::nullopt;
          auto& report = std::get<PaneAction::MouseReport>(one->action);
          // The widget's own choice replaces the focus flag derived from the press.
          report.focus = r.focus;
          // Wheel steps repeat the report; bounded so a wild delta stays small.
          const std::uint32_t n = std::clamp<std::uint32_t>(r.repeat, 1, ui::kMaxGridLines);
          // Copied first because `report.bytes` grows in the loop. A repeat of 3 appends twice,
          // giving three reports, and a repeat of 0 is raised to 1.
          const std::string single = report.bytes;
          for (std::uint32_t i = 1; i < n; ++i) report.bytes += single;
          return one;
        } else if constexpr (std::is_same_v<T, A::Keys>) {
          // Key bytes travel as a mouse report too, since both are simply written to the session;
          // they leave focus alone.
          return PaneAction::MouseReport{a.bytes, false};
        } else if constexpr (std::is_same_v<T, A::Paste>) {
          return PaneAction::Paste{a.primary};
        } else {
          // Takes every action type not matched above, which must therefore have `column` and
          // `line` to compile. A cell without a link gives no action.
          auto hit = link_at_cell(snapshot, a.column, a.line);
          if (!hit) return std::nullopt;
          if (auto* url = std::get_if<std::string>(&hit->link)) return PaneAction::OpenUrl{*url};
          const auto& file = std::get<terminal::FileLink>(hit->link);
          return PaneAction::OpenFileLink{file.path, file.line, file.column};
        }
      },
      action.action);
}

ui::CanvasModes canvas_modes(const terminal::TerminalModes& m) {
  ui::CanvasModes c;
  c.app_cursor = m.app_cursor;
  c.mouse_reporting = m.mouse_reporting;
  c.mouse_motion = m.mouse_motion;
  c.sgr_mouse = m.sgr_mouse;
  c.alt_screen = m.alt_screen;
  c.alternate_scroll = m.alternate_scroll;
  return c;
}

ui::PaintGrid paint_grid(const terminal::TerminalSnapshot& s, PaintScratch& scratch) {
  // Emptied on each call so that marks of an earlier snapshot do not carry over.
  scratch.marks.clear();
  for (const auto& m : s.prompt_marks)
    scratch.marks.push_back({m.row, static_cast<ui::PaintMark>(m.outcome)});
  ui::PaintGrid g;
  g.cells = s.cells;
  g.combining = s.combining;
  g.columns = s.columns;
  g.lines = s.lines;
  g.marks = scratch.marks;
  g.cursor_column = s.cursor_column;
  g.cursor_row = s.cursor_row;
  g.cursor_color = rgb8(s.cursor_color);
  // With no cursor shape the grid keeps its default. The cast, like the one for marks, needs both
  // enums to agree on their numeric values.
  if (s.cursor_shape) g.cursor_shape = static_cast<ui::PaintCursor>(*s.cursor_shape);
  g.background = rgb8(s.background);
  return g;
}

}  // namespace brisklane::app::panes
