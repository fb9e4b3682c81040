/*
 * Turns pointer, wheel, modifier and redraw events into actions appended to the caller's output,
 * and leaves carrying them out to the caller. The pane's modes decide whether a gesture selects
 * text, is reported to the program, scrolls or pastes, while Ctrl over a link comes before either
 * use of a left press. State carries a gesture from its press through the moves to its release,
 * and the modifiers must be fed in before the events they affect. Pixel positions go through one
 * cell mapping, so selection, links and reports agree on the cell.
 */
#include "ui/terminal_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brisklane::ui {

namespace {

// The right and bottom edges are outside, so a point shared by two adjacent panes belongs to one
// of them.
bool inside(const Rect& b, std::optional<Point> p) {
  return p && p->x >= b.x && p->x < b.x + b.width && p->y >= b.y && p->y < b.y + b.height;
}

// Offset into the grid in cells; NaN and non-positive cell sizes give 0.
double cells(float offset, float cell) {
  if (!(cell > 0) || !std::isfinite(offset)) return 0;
  return std::max(0.0, static_cast<double>(offset)) / static_cast<double>(cell);
}

// Compares as doubles before converting, because casting a value outside the integer's range is
// undefined. A negative width falls to `lo` and an infinite one to `hi`.
std::uint32_t clamp_count(float available, float cell, std::uint32_t lo, std::uint32_t hi) {
  if (!(cell > 0) || std::isnan(available)) return lo;
  const double n = std::floor(static_cast<double>(available) / static_cast<double>(cell));
  if (!(n > lo)) return lo;
  return n >= hi ? hi : static_cast<std::uint32_t>(n);
}

template <class T>
void publish(CanvasOutput& out, T action) {
  out.actions.emplace_back(std::move(action));
}

ReportRequest report(const TerminalCanvas& c, const TerminalCanvasState& s, ReportButton b,
                     bool pressed, const CellPoint& cell) {
  ReportRequest r;
  r.button = b;
  r.pressed = pressed;
  // Cell positions are 64-bit and the request's are 32-bit; this saturates where a plain cast
  // would wrap to a wrong cell.
  r.column = static_cast<std::uint32_t>(std::min<std::uint64_t>(cell.column, UINT32_MAX));
  r.line = static_cast<std::uint32_t>(std::min<std::uint64_t>(cell.line, UINT32_MAX));
  r.shift = s.modifiers.shift;
  r.ctrl = s.modifiers.ctrl;
  r.alt = s.modifiers.alt;
  r.sgr = c.modes.sgr_mouse;
  // A press takes focus, while motion and releases do not. Wheel steps count as presses here too,
  // so the wheel branch clears the flag again.
  r.focus = pressed && b != ReportButton::Motion;
  return r;
}

ReportButton report_button(PointerButton b) {
  switch (b) {
    case PointerButton::Middle:
      return ReportButton::Middle;
    case PointerButton::Right:
      return ReportButton::Right;
    default:
      return ReportButton::Left;
  }
}

}  // namespace

// With 9-pixel cells and 10 pixels of padding, a pointer 50 pixels from the left edge gives 40 / 9
// = 4.44: column 4, left side. A pointer in the padding before the first cell counts as offset 0.
CellPoint cell_at(const Rect& bounds, std::optional<Point> pointer, float cell_width,
                  float cell_height, std::uint64_t columns, std::uint64_t lines) {
  if (!inside(bounds, pointer)) return {0, 0, CellSide::None};
  const double fx = cells(pointer->x - bounds.x - kGridPadding, cell_width);
  const double fy = cells(pointer->y - bounds.y - kGridPadding, cell_height);
  // An empty grid gives index 0; n - 1 would wrap to the largest value.
  const auto last = [](std::uint64_t n) { return n == 0 ? 0 : n - 1; };
  const auto whole = [](double v) {
    // The limit lies just under 2^64 (about 1.845e19), which keeps the cast below it in range.
    return v >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max()
                       : static_cast<std::uint64_t>(std::floor(v));
  };
  CellPoint p;
  p.column = std::min(last(columns), whole(fx));
  p.line = std::min(last(lines), whole(fy));
  p.side = fx - std::floor(fx) >= 0.5 ? CellSide::Right : CellSide::Left;
  return p;
}

SelectionKind selection_kind_for_clicks(std::uint32_t clicks) {
  // Zero clicks count as a single one. The fourth click gives 3 % 3 = 0 and starts again at
  // characters.
  switch (clicks == 0 ? 0 : (clicks - 1) % 3) {
    case 1:
      return SelectionKind::Word;
    case 2:
      return SelectionKind::Line;
    default:
      return SelectionKind::Simple;
  }
}

// A width of 740 with 9-pixel cells leaves 720 after the padding on both sides, hence 80 columns.
GridSize grid_size_for(float width, float height, float cell_width, float cell_height) {
  return {clamp_count(width - 2 * kGridPadding, cell_width, kMinGridColumns, kMaxGridColumns),
          clamp_count(height - 2 * kGridPadding, cell_height, kMinGridLines, kMaxGridLines)};
}

// A line delta of 1 gives 3; a pixel delta of 40 over 18-pixel cells gives 2.22, rounded to 2. The
// range is checked before the cast, which would be undefined beyond it.
std::int32_t wheel_lines(float delta, bool in_pixels, float cell_height) {
  double v = in_pixels ? (cell_height > 0 ? static_cast<double>(delta) / cell_height : 0.0)
                       : static_cast<double>(delta) * 3.0;
  if (std::isnan(v)) return 0;
  v = std::round(v);
  if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// Handles one event, then compares cursor icons at the end. Actions are appended and flags only
// ever set, so one output can gather a whole frame's events.
void canvas_update(const TerminalCanvas& c, TerminalCanvasState& s, const Rect& bounds,
                   const CanvasInput& in, CanvasOutput& out) {
  const auto cell = [&] {
    return cell_at(bounds, in.pointer, c.cell_width, c.cell_height, c.grid_columns, c.grid_lines);
  };
  const bool is_inside = inside(bounds, in.pointer);
  switch (in.kind) {
    case CanvasInput::Kind::ModifiersChanged:
      s.modifiers = in.modifiers;
      s.ctrl = in.modifiers.ctrl;
      if (!s.ctrl && s.hovered_link) {
        s.hovered_link.reset();
        out.redraw = true;
      }
      // Ctrl pressed over a link shows it at once; the pointer need not move.
      if (s.ctrl && !s.hovered_link && !s.selecting && is_inside && c.link_at) {
        const CellPoint p = cell();
        const auto line = static_cast<std::uint32_t>(p.line);
        if (auto link = c.link_at(static_cast<std::uint32_t>(p.column), line)) {
          s.hovered_link.emplace(std::move(*link), line);
          out.redraw = true;
        }
      }
      break;
    case CanvasInput::Kind::Redraw: {
      const GridSize g = grid_size_for(bounds.width, bounds.height, c.cell_width, c.cell_height);
      // The reported size comes from the caller, not from the state, so the resize is published on
      // each redraw until the caller passes the new size back.
      if (g.columns != c.reported_columns || g.lines != c.reported_lines)
        publish(out, CanvasAction::Resize{g.columns, g.lines});
      break;
    }
    case CanvasInput::Kind::Moved: {
      // Leaving the pane does not end a selection: `selecting` stays set and the drag goes on when
      // the pointer returns.
      if (!is_inside) {
        if (s.hovered_link) {
          s.hovered_link.reset();
          out.redraw = true;
        }
        break;
      }
      const CellPoint p = cell();
      // A running selection takes the move before links and motion reports, so dragging with Ctrl
      // held does not highlight links.
      if (s.selecting) {
        publish(out, CanvasAction::SelectUpdate{p});
        out.captured = true;
        break;
      }
      if (s.ctrl) {
        const auto col = static_cast<std::uint32_t>(p.column);
        const auto line = static_cast<std::uint32_t>(p.line);
        std::optional<std::pair<LinkSpan, std::uint32_t>> found;
        if (c.link_at) {
          if (auto link = c.link_at(col, line)) found.emplace(std::move(*link), line);
        }
        // The line is part of the comparison, so the same span on another line counts as a change.
        // A move that changes the highlight is not reported to the program as well.
        if (found != s.hovered_link) {
          s.hovered_link = std::move(found);
          out.redraw = true;
          break;
        }
      }
      if (c.modes.mouse_motion && s.pressed_button) {
        const std::pair<std::uint64_t, std::uint64_t> at{p.column, p.line};
        // Motion is reported once per cell, not per pixel, and only while a reported button is
        // held.
        if (s.last_motion != at) {
          s.last_motion = at;
          publish(out, CanvasAction::Report{report(c, s, ReportButton::Motion, true, p)});
          out.captured = true;
        }
      }
      break;
    }
    case CanvasInput::Kind::Pressed: {
      if (!is_inside) break;
      out.captured = true;
      const CellPoint p = cell();
      switch (in.button) {
        case PointerButton::Left:
          if (s.ctrl && c.link_at) {
            const auto col = static_cast<std::uint32_t>(p.column);
            const auto line = static_cast<std::uint32_t>(p.line);
            // Opening a link sets neither `selecting` nor `pressed_button`, so this press leaves
            // nothing for a release to finish.
            if (c.link_at(col, line)) {
              publish(out, CanvasAction::OpenLink{col, line});
              break;
            }
          }
          if (c.modes.mouse_reporting) {
            // Remembered so that the release goes to the program too, even if it turns mouse
            // reporting off in between.
            s.pressed_button = PointerButton::Left;
            publish(out, CanvasAction::Report{report(c, s, ReportButton::Left, true, p)});
          } else {
            s.selecting = true;
            publish(out, CanvasAction::SelectStart{p, selection_kind_for_clicks(in.clicks)});
          }
          break;
        case PointerButton::Right:
          if (c.modes.mouse_reporting) {
            s.pressed_button = PointerButton::Right;
            publish(out, CanvasAction::Report{report(c, s, ReportButton::Right, true, p)});
          } else {
            publish(out, CanvasAction::Paste{});
          }
          break;
        case PointerButton::Middle:
          if (c.modes.mouse_reporting) {
            s.pressed_button = PointerButton::Middle;
            publish(out, CanvasAction::Report{report(c, s, ReportButton::Middle, true, p)});
          } else {
            publish(out, CanvasAction::Paste{true});
          }
          break;
        case PointerButton::Other:
          break;
      }
      break;
    }
    case CanvasInput::Kind::Released:
      // The state, not the event's button, decides what a release ends. There is no bounds check,
      // so a drag that ends outside the pane still finishes.
      if (s.selecting) {
        s.selecting = false;
        publish(out, CanvasAction::SelectEnd{});
        out.captured = true;
      } else if (s.pressed_button) {
        const PointerButton b = *s.pressed_button;
        s.pressed_button.reset();
        s.last_motion.reset();
        CellPoint p = cell();  // column 0, line 0 outside the pane
        publish(out, CanvasAction::Report{report(c, s, report_button(b), false, p)});
      }
      break;
    case CanvasInput::Kind::Wheel: {
      if (!is_inside) break;
      out.captured = true;
      const std::int32_t lines = wheel_lines(in.wheel_delta, in.wheel_in_pixels, c.cell_height);
      if (lines == 0) break;
      // Widened to 64 bits before negating, since the negative of INT32_MIN does not fit in 32
      // bits.
      const std::uint32_t count =
          lines > 0 ? static_cast<std::uint32_t>(lines)
                    : static_cast<std::uint32_t>(-static_cast<std::int64_t>(lines));
      // Mouse reporting comes first, then arrow keys on the alternate screen, and the pane's own
      // scrollback takes what is left.
      if (c.modes.mouse_reporting) {
        TerminalCanvasState plain;  // wheel reports carry no modifiers
        ReportRequest r = report(
            c, plain, lines > 0 ? ReportButton::WheelUp : ReportButton::WheelDown, true, cell());
        r.repeat = count;
        r.focus = false;
        publish(out, CanvasAction::Report{r});
      } else if (c.modes.alt_screen && c.modes.alternate_scroll) {
        const char* arrow = lines > 0 ? (c.modes.app_cursor ? "\x1bOA" : "\x1b[A")
                                      : (c.modes.app_cursor ? "\x1bOB" : "\x1b[B");
        std::string bytes;
        // A wild delta must not build an unbounded string: a screenful is plenty.
        const std::uint32_t n = std::min<std::uint32_t>(count, kMaxGridLines);
        // Each arrow sequence is three bytes, so three lines make nine.
        bytes.reserve(n * 3);
        for (std::uint32_t i = 0; i < n; ++i) bytes += arrow;
        publish(out, CanvasAction::Keys{std::move(bytes)});
      } else {
        publish(out, CanvasAction::Scroll{lines});
      }
      break;
    }
  }
  if (out.redraw) return;
  const CursorIcon icon = canvas_cursor(c, s, bounds, in.pointer);
  // Only a redraw stores the icon, so later events compare with what was last shown and ask for a
  // redraw when it differs. Before the first redraw there is nothing to compare.
  if (in.kind == CanvasInput::Kind::Redraw) {
    s.last_interaction = icon;
  } else if (s.last_interaction && *s.last_interaction != icon) {
    out.redraw = true;
  }
}

CursorIcon canvas_cursor(const TerminalCanvas& c, const TerminalCanvasState& s, const Rect& bounds,
                         std::optional<Point> pointer) {
  const bool in = inside(bounds, pointer);
  // Tested before the reporting mode, because Ctrl with a click opens a link there too.
  if (s.ctrl && s.hovered_link && in) return CursorIcon::Hand;
  if (in && !c.modes.mouse_reporting) return CursorIcon::Text;
  return CursorIcon::Default;
}

std::optional<Rect> hovered_link_underline(const TerminalCanvas& c, const TerminalCanvasState& s) {
  if (!s.ctrl || !s.hovered_link) return std::nullopt;
  const auto& [link, line] = *s.hovered_link;
  return Rect{kGridPadding + static_cast<float>(link.first_column) * c.cell_width,
              kGridPadding + static_cast<float>(line + 1) * c.cell_height - 2,
              static_cast<float>(link.end_column - link.first_column) * c.cell_width, 1.5f};
}

}  // namespace brisklane::ui
