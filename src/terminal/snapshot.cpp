/*
 * Turns the emulator's state into a flat grid of coloured cells, cursor, scroll position and
 * prompt marks that can be drawn without holding the terminal lock. A snapshot is updated in
 * place: it remembers row stamps, selected rows and resolved colours from its last update, so
 * unchanged rows are skipped. The window can refresh its own copy under the locks, or take one
 * that the parser published through a mailbox. Both routes end in the same update and take the
 * terminal lock before the shared state's mutex.
 */
#include "terminal/snapshot.hpp"

#include <algorithm>
#include <utility>

#include "terminal/session.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

// Shapes other than underline and beam are drawn as a block. A hidden cursor is expressed by the
// caller, which leaves the optional empty.
std::optional<CursorShape> cursor_shape_of(vt::CursorShape shape) {
  switch (shape) {
    case vt::CursorShape::Underline:
      return CursorShape::Underline;
    case vt::CursorShape::Beam:
      return CursorShape::Beam;
    default:
      return CursorShape::Block;
  }
}

// Searches from the newest record, so if a number occurs twice the later command wins. A record
// without a number matches nothing.
const CommandRecord* record_with_number(const SharedSessionState& state, std::uint64_t number) {
  for (auto it = state.commands.rbegin(); it != state.commands.rend(); ++it)
    if (it->prompt_number == number) return &*it;
  return nullptr;
}

}  // namespace

// Finds the leftmost prompt link in a line. A line outside the buffer gives nothing, so callers
// may ask for the line above the topmost one.
std::optional<PromptLinkRef> find_prompt_marks(const vt::Terminal& term, int line) {
  if (line < term.topmost_line() || line > term.bottommost_line()) return std::nullopt;
  const vt::Row& row = term.line(line);
  if (!row.has_extras()) return std::nullopt;
  const vt::CellExtra* best = nullptr;
  std::optional<std::uint64_t> best_number;
  for (const vt::CellExtra& extra : row.extras()) {
    if (!extra.link || (best && extra.column >= best->column)) continue;
    // An extra counts only while its cell exists and still carries the extra flag; otherwise a
    // leftover entry could report a link the row no longer shows.
    if (extra.column >= row.size() || !row[extra.column].has_extra()) continue;
    if (auto number = prompt_link_number(extra.link->uri)) {
      best = &extra;
      best_number = *number;
    }
  }
  if (!best) return std::nullopt;
  return PromptLinkRef{best->link->id, best_number};
}

// Walks history and screen from top to bottom and reports the first row of each run of rows with
// one link id. A row without a link ends the run, so the same id further down is reported again.
std::vector<PromptRow> prompt_rows(const vt::Terminal& term) {
  std::vector<PromptRow> rows;
  std::optional<std::string> previous_id;
  for (int line = term.topmost_line(); line <= term.bottommost_line(); ++line) {
    auto link = find_prompt_marks(term, line);
    if (!link) {
      previous_id.reset();
      continue;
    }
    if (previous_id != link->id) rows.push_back(PromptRow{link->number, std::int32_t(line)});
    previous_id = std::move(link->id);
  }
  return rows;
}

TerminalModes terminal_modes(const vt::Terminal& term) {
  const vt::Modes& m = term.modes();
  TerminalModes modes;
  modes.app_cursor = m.app_cursor;
  modes.bracketed_paste = m.bracketed_paste;
  modes.mouse_reporting = m.mouse_reporting();
  modes.mouse_motion = m.mouse_motion();
  modes.sgr_mouse = m.sgr_mouse();
  modes.alt_screen = m.alt_screen;
  modes.alternate_scroll = m.alternate_scroll;
  modes.kitty_flags = m.kitty_flags & kKittyAllFlags;
  return modes;
}

namespace {

using Colors = TerminalSnapshot::Colors;
// These four slots follow the terminal's own colours in the same table. They come straight from
// the palette, so a colour set by the program does not alter them.
constexpr std::size_t kSelectionText = vt::kColorCount;
constexpr std::size_t kSelectionBackground = vt::kColorCount + 1;
constexpr std::size_t kBlankText = vt::kColorCount + 2;
constexpr std::size_t kBlankBackground = vt::kColorCount + 3;

// A colour set by the program takes precedence over the palette's entry for the same index.
Colors resolved_colors(const vt::Terminal& term, const TerminalPalette& palette) {
  Colors out;
  for (std::uint16_t i = 0; i < vt::kColorCount; ++i) {
    const auto set = term.color(i);
    out[i] = set ? *set : palette_color(palette, i);
  }
  out[kSelectionText] = palette[kPaletteSelectionText];
  out[kSelectionBackground] = palette[kPaletteSelectionBackground];
  out[kBlankText] = palette[kPaletteForeground];
  out[kBlankBackground] = palette[kPaletteBackground];
  return out;
}

base::Rgb8 rgb8(Rgb c) {
  return {c.r, c.g, c.b};
}

Rgb cell_color(const Colors& colors, vt::Color color, bool foreground) {
  switch (color.kind()) {
    case vt::Color::Kind::Rgb:
      return color.rgb();
    case vt::Color::Kind::Indexed:
      return color.index() < vt::kColorCount ? colors[color.index()] : colors[vt::kColorForeground];
    default:
      return colors[foreground ? vt::kColorForeground : vt::kColorBackground];
  }
}

// One view row as drawn, into `out` (columns cells) and `marks` (cell
// indices from `first_cell`).
void render_row(const vt::RenderableView& view, int r, const Colors& colors,
                const RenderCell& blank, RenderCell* out, std::uint32_t first_cell,
                std::vector<CellMarks>& marks) {
  const int line = view.line_of(r);
  const vt::Row& row = view.row(r);
  const int width = std::min(row.size(), view.columns);
  const bool selected_row =
      view.selection && line >= view.selection->start.line && line <= view.selection->end.line;
  for (int c = 0; c < width; ++c) {
    const vt::Cell& cell = row[c];
    RenderCell& s = out[c];
    Rgb fg = cell_color(colors, cell.fg(), true);
    Rgb bg = cell_color(colors, cell.bg(), false);
    // The order of these steps matters. Dimming acts on the text colour before inversion, so a dim
    // inverse cell gets a dimmed background. Hiding comes after inversion, so the text takes the
    // background finally shown. Selection comes last and replaces both colours, which makes hidden
    // text readable while selected.
    if (cell.dim()) fg = dim_color(fg);
    if (cell.inverse()) std::swap(fg, bg);
    if (cell.hidden()) fg = bg;
    if (selected_row && view.selection->contains(vt::Point{line, c})) {
      fg = colors[kSelectionText];
      bg = colors[kSelectionBackground];
    }
    // The output buffer is reused between rows, so the cell is reset first; otherwise flags such
    // as `has_marks` would survive from the row before.
    s = RenderCell{};
    s.fg = rgb8(fg);
    s.bg = rgb8(bg);
    s.ch = cell.ch() == 0 ? U' ' : cell.ch();
    s.bold = cell.bold();
    s.italic = cell.italic();
    s.underline = cell.underline() != vt::UnderlineStyle::None;
    s.strikeout = cell.strike();
    s.wide = cell.wide();
    s.wide_spacer = cell.wide_spacer();
    if (cell.has_extra()) {
      if (const vt::CellExtra* extra = row.extra(c); extra && !extra->combining.empty()) {
        std::string zw;
        for (char32_t z : extra->combining) text::append_utf8(zw, z);
        // Columns are visited in ascending order, so the marks come out sorted by cell index, as
        // `replace_marks` needs.
        marks.push_back(CellMarks{first_cell + std::uint32_t(c), std::move(zw)});
        s.has_marks = true;
      }
    }
  }
  std::fill(out + std::max(width, 0), out + view.columns, blank);
}

// Replaces the marks of cells [first, end) in the sorted list with `with`.
bool replace_marks(std::vector<CellMarks>& list, std::uint32_t first, std::uint32_t end,
                   std::vector<CellMarks>& with) {
  // Both bounds are binary searches, so the list must be sorted by cell. In an 80-column view, row
  // 2 owns the cells from 160 up to but not including 240.
  auto lo = std::lower_bound(list.begin(), list.end(), first,
                             [](const CellMarks& m, std::uint32_t c) { return m.cell < c; });
  auto hi = std::lower_bound(lo, list.end(), end,
                             [](const CellMarks& m, std::uint32_t c) { return m.cell < c; });
  if (std::equal(lo, hi, with.begin(), with.end())) return false;
  // Inserting where the old marks were erased keeps the list sorted. The strings are moved out of
  // `with`, so the caller must clear it before using it again.
  lo = list.erase(lo, hi);
  list.insert(lo, std::make_move_iterator(with.begin()), std::make_move_iterator(with.end()));
  return true;
}

}  // namespace

// Brings `snap` up to date and answers whether anything in it changed. The caller must hold the
// terminal lock and the state's mutex throughout, since the view and the records are read in
// place.
bool update_snapshot(const vt::Terminal& term, const TerminalPalette& palette,
                     const SharedSessionState& state, TerminalSnapshot& snap) {
  const vt::RenderableView view = term.renderable();
  const std::size_t columns = std::size_t(std::max(view.columns, 0));
  const std::size_t rows = std::size_t(std::max(view.rows, 0));
  TerminalSnapshot::Source& source = snap.source;
  bool changed = false;

  // A new size or new colours: every row is copied again.
  // Colours are resolved again only when the palette or a colour the
  // program set changed.
  bool colors_known = source.colors_known && source.palette == palette;
  for (std::uint16_t i = 0; colors_known && i < vt::kColorCount; ++i)
    colors_known = term.color(i) == source.overrides[i];
  bool all_rows = source.row_stamps.size() != rows;
  if (!colors_known) {
    const Colors resolved = resolved_colors(term, palette);
    // Rows are copied again only if a resolved value differs. A program that sets a colour to what
    // the palette already gives changes an override but not the result.
    all_rows = all_rows || !source.colors_known || resolved != source.colors;
    source.colors = resolved;
    source.palette = palette;
    for (std::uint16_t i = 0; i < vt::kColorCount; ++i) source.overrides[i] = term.color(i);
    source.colors_known = true;
  }
  const Colors& colors = source.colors;
  // Mark positions are cell indices and depend on the width, so a resize clears the marks along
  // with the cells.
  if (snap.columns != columns || snap.lines != rows || snap.cells.size() != columns * rows) {
    snap.columns = std::uint32_t(columns);
    snap.lines = std::uint32_t(rows);
    snap.cells.assign(columns * rows, RenderCell{});
    snap.combining.clear();
    all_rows = changed = true;
  }
  if (all_rows) {
    // A row whose stamp equals the stored one is skipped, so clearing to 0 forces a copy only as
    // long as a row's stamp is not 0 itself.
    source.row_stamps.assign(rows, 0);
    source.row_selected.assign(rows, false);
  }

  RenderCell blank;  // past a row narrower than the view
  blank.fg = rgb8(colors[kBlankText]);
  blank.bg = rgb8(colors[kBlankBackground]);
  // Scratch buffers kept between calls to save allocations; one set per thread, because the window
  // and the parser may update different snapshots at the same time.
  static thread_local std::vector<RenderCell> row_cells;
  static thread_local std::vector<CellMarks> row_marks;
  row_cells.resize(columns);
  for (std::size_t r = 0; r < rows; ++r) {
    const int line = view.line_of(int(r));
    const std::uint64_t stamp = view.row(int(r)).take_stamp();
    const bool selected =
        view.selection && line >= view.selection->start.line && line <= view.selection->end.line;
    // Selected rows are drawn every time, since stamps are not relied on to follow the selection.
    // A row selected last time is drawn once more: when a selection over rows 2 to 4 is cleared,
    // those rows lose their highlight here and are skipped from the next update on.
    if (stamp == source.row_stamps[r] && !selected && !source.row_selected[r]) continue;
    source.row_stamps[r] = stamp;
    source.row_selected[r] = selected;
    const auto first = std::uint32_t(r * columns);
    row_marks.clear();
    render_row(view, int(r), colors, blank, row_cells.data(), first, row_marks);
    RenderCell* dst = snap.cells.data() + first;
    // A new stamp does not prove a visible difference. A row rewritten with the same content
    // leaves `changed` alone and so causes no redraw.
    if (!std::equal(row_cells.begin(), row_cells.end(), dst)) {
      std::copy(row_cells.begin(), row_cells.end(), dst);
      changed = true;
    }
    if (replace_marks(snap.combining, first, std::uint32_t(first + columns), row_marks))
      changed = true;
  }

  auto set = [&changed](auto& field, auto value) {
    if (field == value) return;
    field = std::move(value);
    changed = true;
  };
  set(snap.display_offset, std::uint32_t(view.display_offset));
  set(snap.history_size, std::uint32_t(term.history_size()));
  set(snap.background, palette[kPaletteBackground]);
  set(snap.cursor_color, palette[kPaletteCursor]);

  // Cursor.
  const vt::CursorView& cursor = view.cursor;
  // Keeps the cursor inside the view: column 80 of an 80-column view becomes 79, and a view
  // without columns gives 0.
  int column = std::clamp(cursor.point.column, 0, std::max(0, view.columns - 1));
  if (column > 0 && cursor.point.line >= term.topmost_line() &&
      cursor.point.line <= term.bottommost_line()) {
    const vt::Row& row = term.line(cursor.point.line);
    // On the second half of a wide character the cursor steps left onto the character itself, say
    // from column 5 to 4.
    if (column < row.size() && row[column].wide_spacer()) --column;
  }
  const int cursor_row = cursor.point.line + view.display_offset;
  std::optional<CursorShape> shape;
  if (cursor.visible && cursor_row >= 0 && cursor_row < view.rows)
    shape = cursor_shape_of(cursor.style.shape);
  set(snap.cursor_column, std::uint32_t(column));
  set(snap.cursor_row, std::uint32_t(std::max(0, cursor_row)));
  set(snap.cursor_shape, shape);

  // Prompt marks of the visible rows.
  static thread_local std::vector<PromptMarkRow> marks;
  marks.clear();
  for (int r = 0; r < view.rows; ++r) {
    const int line = view.line_of(r);
    auto link = find_prompt_marks(term, line);
    if (!link) continue;
    // Only the first row of a prompt gets a mark. The line above is looked up in the terminal, not
    // the view, so a prompt that begins above the visible part is not marked on its second row.
    if (auto above = find_prompt_marks(term, line - 1); above && above->id == link->id) continue;
    // Plain remains when the link has no number, its record is no longer kept, or the command
    // finished without an exit code.
    PromptMarkRow mark{std::uint32_t(r), MarkOutcome::Plain, 0};
    if (link->number) {
      if (const CommandRecord* record = record_with_number(state, *link->number)) {
        // A prompt still waiting for its command gets no mark. Once finished, exit code 0 gives
        // Succeeded and 2 gives Failed with the 2 kept beside it.
        if (record->state == CommandState::AtPrompt) continue;
        if (record->state == CommandState::Running) {
          mark.outcome = MarkOutcome::InProgress;
        } else if (record->exit_code) {
          mark.outcome = *record->exit_code == 0 ? MarkOutcome::Succeeded : MarkOutcome::Failed;
          mark.exit_code = *record->exit_code;
        }
      }
    }
    marks.push_back(mark);
  }
  if (marks != snap.prompt_marks) {
    // Copied rather than moved, so the scratch vector keeps its storage for the next call.
    snap.prompt_marks = marks;
    changed = true;
  }
  return changed;
}

TerminalSnapshot build_snapshot(const vt::Terminal& term, const TerminalPalette& palette,
                                const SharedSessionState& state) {
  TerminalSnapshot snap;
  update_snapshot(term, palette, state, snap);
  return snap;
}

// Compares what is drawn and leaves out the bookkeeping in `source`. Cursor position and colour
// count only while the cursor is shown, so moving a hidden one is no change.
bool snapshot_unchanged(const TerminalSnapshot& a, const TerminalSnapshot& b) {
  if (a.columns != b.columns || a.lines != b.lines || a.cells != b.cells ||
      a.combining != b.combining)
    return false;
  if (a.cursor_shape.has_value() != b.cursor_shape.has_value()) return false;
  if (a.cursor_shape && (a.cursor_shape != b.cursor_shape || a.cursor_column != b.cursor_column ||
                         a.cursor_row != b.cursor_row || a.cursor_color != b.cursor_color))
    return false;
  return a.background == b.background && a.display_offset == b.display_offset &&
         a.history_size == b.history_size && a.prompt_marks == b.prompt_marks;
}

// Starts from a copy of the previous snapshot, whose stamps let unchanged rows be skipped. The
// modes are returned each time; the snapshot is left empty when nothing changed, except on a first
// call, which always delivers one.
SnapshotResult take_snapshot(TerminalSession& session, const TerminalPalette& palette,
                             const TerminalSnapshot* previous) {
  TerminalSnapshot snap = previous ? *previous : TerminalSnapshot{};
  const SnapshotUpdate update = refresh_snapshot(session, palette, snap);
  SnapshotResult result;
  result.modes = update.modes;
  if (!previous || update.changed) result.snapshot = std::move(snap);
  return result;
}

SnapshotUpdate refresh_snapshot(TerminalSession& session, const TerminalPalette& palette,
                                TerminalSnapshot& snapshot) {
  // Cleared before the copy. Clearing it afterwards could wipe out a wake-up raised for output
  // this copy does not contain.
  session.proxy->clear_wakeup_pending();
  SnapshotUpdate update;
  auto term = session.term->lock();
  update.modes = terminal_modes(*term);
  update.selection = term->selection().has_value();
  std::lock_guard state(session.shared->mutex);
  update.changed = update_snapshot(*term, palette, session.shared->state, snapshot);
  // Anything the parser published so far is older than this copy.
  if (session.screen) session.screen->discard();
  return update;
}

// Holds at most one screen. A newer one replaces one not yet taken, which loses nothing current
// because each is a whole screen and not a difference.
void ScreenMailbox::publish(PublishedScreen screen) {
  std::lock_guard l(mutex_);
  ready_ = std::move(screen);
}

// Empties the mailbox as it answers, so a screen is handed out once.
std::optional<PublishedScreen> ScreenMailbox::take() {
  std::lock_guard l(mutex_);
  return std::exchange(ready_, std::nullopt);
}

void ScreenMailbox::discard() {
  std::lock_guard l(mutex_);
  ready_.reset();
}

// `back` is the publisher's own copy of the last published screen and must persist between calls:
// its stamps limit the work, and its contents decide whether there is anything new to publish.
void publish_screen(vt::FairMutex<vt::Terminal>& term, SharedSession& shared,
                    const SessionEventProxy& proxy, PublishedScreen& back, ScreenMailbox& mailbox) {
  auto locked = term.lock();
  const TerminalPalette palette = proxy.palette();
  const TerminalModes modes = terminal_modes(*locked);
  const bool selection = locked->selection().has_value();
  bool changed = modes != back.modes || selection != back.selection;
  {
    std::lock_guard state(shared.mutex);
    // The update stands on the left of `||` on purpose. With `changed` first, a change of modes
    // would skip the update and publish old cells.
    changed = update_snapshot(*locked, palette, shared.state, back.snapshot) || changed;
  }
  if (!changed) return;
  back.modes = modes;
  back.selection = selection;
  // Published under the terminal's lock, so that a copy the window takes
  // under it afterwards can drop this one as older.
  mailbox.publish(back);
}

// Does not take the terminal lock, so the window need not wait for the parser. Nothing is returned
// when the session has no mailbox or no screen has arrived since the last take or discard.
std::optional<PublishedScreen> take_published_screen(TerminalSession& session) {
  session.proxy->clear_wakeup_pending();
  if (!session.screen) return std::nullopt;
  return session.screen->take();
}

// For callers without a session: it neither clears a pending wake-up nor discards a published
// screen, so both remain the caller's concern.
bool refresh_snapshot(vt::FairMutex<vt::Terminal>& term, SharedSession& shared,
                      const TerminalPalette& palette, TerminalSnapshot& snapshot) {
  auto locked = term.lock();
  std::lock_guard state(shared.mutex);
  return update_snapshot(*locked, palette, shared.state, snapshot);
}

}  // namespace brisklane::terminal
