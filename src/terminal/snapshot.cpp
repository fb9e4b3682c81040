#include "terminal/snapshot.hpp"

#include <algorithm>

#include "terminal/session.hpp"
#include "terminal/text_scan.hpp"

namespace brisklane::terminal {

namespace {

Rgb resolve_color(const vt::Terminal& term, const TerminalPalette& palette, vt::Color color,
                  bool foreground) {
  std::uint16_t index;
  switch (color.kind()) {
    case vt::Color::Kind::Rgb:
      return color.rgb();
    case vt::Color::Kind::Indexed:
      index = color.index();
      break;
    default:
      index = foreground ? vt::kColorForeground : vt::kColorBackground;
      break;
  }
  if (auto set = term.color(index)) return *set;
  return palette_color(palette, index);
}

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

const CommandRecord* record_with_number(const SharedSessionState& state, std::uint64_t number) {
  for (auto it = state.commands.rbegin(); it != state.commands.rend(); ++it)
    if (it->prompt_number == number) return &*it;
  return nullptr;
}

}  // namespace

std::optional<PromptLinkRef> find_prompt_marks(const vt::Terminal& term, int line) {
  if (line < term.topmost_line() || line > term.bottommost_line()) return std::nullopt;
  const vt::Row& row = term.line(line);
  if (!row.has_extras()) return std::nullopt;
  const vt::CellExtra* best = nullptr;
  std::optional<std::uint64_t> best_number;
  for (const vt::CellExtra& extra : row.extras()) {
    if (!extra.link || (best && extra.column >= best->column)) continue;
    if (extra.column >= row.size() || !row[extra.column].has_extra()) continue;
    if (auto number = prompt_link_number(extra.link->uri)) {
      best = &extra;
      best_number = *number;
    }
  }
  if (!best) return std::nullopt;
  return PromptLinkRef{best->link->id, best_number};
}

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

TerminalSnapshot build_snapshot(const vt::Terminal& term, const TerminalPalette& palette,
                                const SharedSessionState& state) {
  const vt::RenderableView view = term.renderable();
  TerminalSnapshot snap;
  snap.columns = std::uint32_t(view.columns);
  snap.lines = std::uint32_t(view.rows);
  snap.display_offset = std::uint32_t(view.display_offset);
  snap.history_size = std::uint32_t(term.history_size());
  snap.background = palette[kPaletteBackground];
  snap.cursor_color = palette[kPaletteCursor];

  SnapshotCell blank;
  blank.fg = palette[kPaletteForeground];
  blank.bg = palette[kPaletteBackground];
  snap.cells.assign(std::size_t(view.columns) * std::size_t(view.rows), blank);

  const Rgb sel_fg = palette[kPaletteSelectionText];
  const Rgb sel_bg = palette[kPaletteSelectionBackground];
  for (int r = 0; r < view.rows; ++r) {
    const int line = view.line_of(r);
    const vt::Row& row = view.row(r);
    const int width = std::min(row.size(), view.columns);
    SnapshotCell* out = &snap.cells[std::size_t(r) * std::size_t(view.columns)];
    for (int c = 0; c < width; ++c) {
      const vt::Cell& cell = row[c];
      SnapshotCell& s = out[c];
      Rgb fg = resolve_color(term, palette, cell.fg(), true);
      Rgb bg = resolve_color(term, palette, cell.bg(), false);
      if (cell.dim()) fg = dim_color(fg);
      if (cell.inverse()) std::swap(fg, bg);
      if (cell.hidden()) fg = bg;
      if (view.selection && view.selection->contains(vt::Point{line, c})) {
        fg = sel_fg;
        bg = sel_bg;
      }
      s.fg = fg;
      s.bg = bg;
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
          s.zero_width = std::move(zw);
        }
      }
    }
  }

  // Cursor.
  const vt::CursorView& cursor = view.cursor;
  int column = std::clamp(cursor.point.column, 0, std::max(0, view.columns - 1));
  if (column > 0 && cursor.point.line >= term.topmost_line() &&
      cursor.point.line <= term.bottommost_line()) {
    const vt::Row& row = term.line(cursor.point.line);
    if (column < row.size() && row[column].wide_spacer()) --column;
  }
  const int cursor_row = cursor.point.line + view.display_offset;
  snap.cursor_column = std::uint32_t(column);
  snap.cursor_row = std::uint32_t(std::max(0, cursor_row));
  if (cursor.visible && cursor_row >= 0 && cursor_row < view.rows)
    snap.cursor_shape = cursor_shape_of(cursor.style.shape);

  // Prompt marks of the visible rows.
  for (int r = 0; r < view.rows; ++r) {
    const int line = view.line_of(r);
    auto link = find_prompt_marks(term, line);
    if (!link) continue;
    if (auto above = find_prompt_marks(term, line - 1); above && above->id == link->id) continue;
    PromptMarkRow mark{std::uint32_t(r), MarkOutcome::Plain, 0};
    if (link->number) {
      if (const CommandRecord* record = record_with_number(state, *link->number)) {
        if (record->state == CommandState::AtPrompt) continue;
        if (record->state == CommandState::Running) {
          mark.outcome = MarkOutcome::InProgress;
        } else if (record->exit_code) {
          mark.outcome = *record->exit_code == 0 ? MarkOutcome::Succeeded : MarkOutcome::Failed;
          mark.exit_code = *record->exit_code;
        }
      }
    }
    snap.prompt_marks.push_back(mark);
  }
  return snap;
}

bool snapshot_unchanged(const TerminalSnapshot& a, const TerminalSnapshot& b) {
  if (a.columns != b.columns || a.lines != b.lines || a.cells != b.cells) return false;
  if (a.cursor_shape.has_value() != b.cursor_shape.has_value()) return false;
  if (a.cursor_shape && (a.cursor_shape != b.cursor_shape || a.cursor_column != b.cursor_column ||
                         a.cursor_row != b.cursor_row || a.cursor_color != b.cursor_color))
    return false;
  return a.background == b.background && a.display_offset == b.display_offset &&
         a.history_size == b.history_size && a.prompt_marks == b.prompt_marks;
}

SnapshotResult take_snapshot(TerminalSession& session, const TerminalPalette& palette,
                             const TerminalSnapshot* previous) {
  session.proxy->clear_wakeup_pending();
  SnapshotResult result;
  TerminalSnapshot snap;
  {
    auto term = session.term->lock();
    result.modes = terminal_modes(*term);
    std::lock_guard state(session.shared->mutex);
    snap = build_snapshot(*term, palette, session.shared->state);
  }
  if (!previous || !snapshot_unchanged(*previous, snap)) result.snapshot = std::move(snap);
  return result;
}

TerminalSnapshot take_snapshot_into(vt::FairMutex<vt::Terminal>& term, SharedSession& shared,
                                    const TerminalPalette& palette) {
  auto locked = term.lock();
  std::lock_guard state(shared.mutex);
  return build_snapshot(*locked, palette, shared.state);
}

}  // namespace brisklane::terminal
