#pragma once
// The terminal pane widget. It never touches a session: pointer, wheel and
// window events become canvas actions that the application turns into pane
// messages, and drawing goes through a cache of the painter's quads that is
// rebuilt only when the snapshot, size, focus or font changed.
//
// The logic is a plain state machine over `CanvasInput` so it runs the same
// in the window, under the headless runtime and in tests.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/cell_painter.hpp"
#include "ui/events.hpp"
#include "ui/geometry.hpp"

namespace brisklane::ui {

inline constexpr std::uint32_t kMinGridColumns = 2, kMaxGridColumns = 1000;
inline constexpr std::uint32_t kMinGridLines = 1, kMaxGridLines = 500;

enum class CellSide : std::uint8_t { None, Left, Right };

// A grid cell under the pointer; line 0 is the top row of the viewport.
struct CellPoint {
  std::uint64_t column = 0;
  std::uint64_t line = 0;
  CellSide side = CellSide::None;
  friend bool operator==(const CellPoint&, const CellPoint&) = default;
};

// Pointer to cell: 10-pixel padding, clamped to the grid, side by the
// fraction of the cell before the clamp. Outside `bounds` the side is None.
CellPoint cell_at(const Rect& bounds, std::optional<Point> pointer, float cell_width,
                  float cell_height, std::uint64_t columns, std::uint64_t lines);

// The grid that fits a widget of this size, within 2-1000 columns and 1-500
// lines, so a tiny window never asks for an empty grid.
struct GridSize {
  std::uint32_t columns = 0, lines = 0;
  friend bool operator==(const GridSize&, const GridSize&) = default;
};
GridSize grid_size_for(float width, float height, float cell_width, float cell_height);

// Wheel delta to whole lines: line deltas count three lines a step, pixel
// deltas a line per cell height; rounded, saturating, NaN gives 0.
std::int32_t wheel_lines(float delta, bool in_pixels, float cell_height);

// The modes of the program in the pane that decide where the mouse goes.
struct CanvasModes {
  bool app_cursor = false;
  bool mouse_reporting = false;
  bool mouse_motion = false;
  bool sgr_mouse = false;
  bool alt_screen = false;
  bool alternate_scroll = false;
  friend bool operator==(const CanvasModes&, const CanvasModes&) = default;
};

// Characters on a single click, whole words on a double click, whole lines
// on a triple click; further clicks cycle.
enum class SelectionKind : std::uint8_t { Simple, Word, Line };
SelectionKind selection_kind_for_clicks(std::uint32_t clicks);

enum class PointerButton : std::uint8_t { Left, Middle, Right, Other };
enum class CursorIcon : std::uint8_t { Default, Text, Hand };

// A link span on one line, as the application found it.
struct LinkSpan {
  std::uint32_t first_column = 0;
  std::uint32_t end_column = 0;  // exclusive
  std::string key;               // identifies the link (its text)
  friend bool operator==(const LinkSpan&, const LinkSpan&) = default;
};

struct CanvasInput {
  enum class Kind : std::uint8_t {
    ModifiersChanged,
    Redraw,  // window resized or a redraw requested
    Moved,
    Pressed,
    Released,
    Wheel,
  };
  Kind kind = Kind::Redraw;
  std::optional<Point> pointer;  // none: the pointer is not over the window
  Modifiers modifiers;           // for ModifiersChanged
  PointerButton button = PointerButton::Left;
  std::uint32_t clicks = 1;  // for Pressed: 2 on a double click, 3 on a triple click
  float wheel_delta = 0;     // positive: the wheel moved up
  bool wheel_in_pixels = false;
};

// Mouse report buttons, in the order of the key encoder's button list.
enum class ReportButton : std::uint8_t { Left, Middle, Right, WheelUp, WheelDown, Motion };

struct ReportRequest {
  ReportButton button = ReportButton::Left;
  bool pressed = true;
  std::uint32_t column = 0, line = 0;
  bool shift = false, ctrl = false, alt = false;
  bool sgr = false;
  std::uint32_t repeat = 1;  // the same report this many times (wheel steps)
  bool focus = false;        // focus the pane before the bytes go out
};

struct CanvasAction {
  struct Resize {
    std::uint32_t columns = 0, lines = 0;
  };
  struct Scroll {
    std::int32_t lines = 0;  // positive: towards older lines
  };
  struct SelectStart {
    CellPoint point;
    SelectionKind kind = SelectionKind::Simple;
  };
  struct SelectUpdate {
    CellPoint point;
  };
  struct SelectEnd {};
  struct Report {
    ReportRequest request;
  };
  struct Keys {  // bytes for the program, e.g. arrows for alternate scroll
    std::string bytes;
  };
  struct Paste {
    bool primary = false;  // the primary selection (a middle click)
  };
  struct OpenLink {
    std::uint32_t column = 0, line = 0;
  };
  using Value = std::variant<Resize, Scroll, SelectStart, SelectUpdate, SelectEnd, Report, Keys,
                             Paste, OpenLink>;
  template <class T>
  explicit CanvasAction(T a) : action(std::in_place_type<T>, std::move(a)) {}
  Value action;
};

// What the view passes each pass; rebuilt from the pane record every time.
struct TerminalCanvas {
  std::uint64_t pane_id = 0;
  CanvasModes modes;
  std::uint32_t grid_columns = 0, grid_lines = 0;  // of the snapshot shown
  std::uint32_t reported_columns = 0, reported_lines = 0;
  float font_size = 14, cell_width = 9, cell_height = 18;
  bool focused = false;
  // The theme's colours of the prompt-mark gutter and of a hovered link's
  // underline.
  MarkColors mark_colors;
  Color link_underline = Color::rgb(0x4dd8e8);
  // The link under a cell, if any; only asked while Ctrl is held.
  std::function<std::optional<LinkSpan>(std::uint32_t column, std::uint32_t line)> link_at;
};

// Survives view passes while the pane keeps its place.
struct TerminalCanvasState {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> last_motion;
  std::optional<std::pair<LinkSpan, std::uint32_t>> hovered_link;  // with its line
  Modifiers modifiers;
  bool selecting = false;
  bool ctrl = false;
  std::optional<PointerButton> pressed_button;
  std::optional<CursorIcon> last_interaction;
};

struct CanvasOutput {
  std::vector<CanvasAction> actions;
  bool captured = false;
  bool redraw = false;
};

// One event through the widget.
void canvas_update(const TerminalCanvas& canvas, TerminalCanvasState& state, const Rect& bounds,
                   const CanvasInput& input, CanvasOutput& out);

CursorIcon canvas_cursor(const TerminalCanvas& canvas, const TerminalCanvasState& state,
                         const Rect& bounds, std::optional<Point> pointer);

// The underline of a hovered link, drawn on top of the cached grid while
// Ctrl is held; relative to the pane's corner.
std::optional<Rect> hovered_link_underline(const TerminalCanvas& canvas,
                                           const TerminalCanvasState& state);

// The cached drawing of a pane: quads plus what they were built for. The
// key includes focus and the font, since the cursor's look and every glyph
// depend on them.
struct CanvasCache {
  struct Key {
    float width = 0, height = 0;
    bool focused = false;
    float font_size = 0, cell_width = 0, cell_height = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  DrawList list;
  std::optional<Key> key;
  // The glyph atlas generation the list's texture coordinates belong to.
  std::uint64_t generation = 0;
  void clear() {
    key.reset();
    list.clear();
  }
  bool valid_for(const Key& k) const { return key && *key == k; }
};

}  // namespace brisklane::ui
