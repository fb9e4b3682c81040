/*
 * Checks how a terminal pane turns pointer, wheel and modifier input into actions such as
 * selections, pastes, mouse reports and resizes. The first part calls canvas_update directly
 * through Driver, which keeps one canvas and one state, so a step in a test depends on the steps
 * before it. The last part runs the same canvas as a widget in a headless runtime: input is
 * queued, the next frame returns the messages, and a cache decides whether the grid is built
 * again.
 */
#include "ui/terminal_canvas.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brisklane::ui {
namespace {

// With 10 px of padding on each side and cells of 9 by 18, this holds (820 - 20) / 9 = 88 whole
// columns and (420 - 20) / 18 = 22 lines, the size canvas() fills in. The origin is not zero, so
// mixing up screen and pane coordinates would change the results.
const Rect kBounds{100, 50, 820, 420};

TerminalCanvas canvas(CanvasModes modes = {}) {
  TerminalCanvas c;
  c.pane_id = 7;
  c.modes = modes;
  c.grid_columns = 88;
  c.grid_lines = 22;
  c.reported_columns = 88;
  c.reported_lines = 22;
  c.cell_width = 9;
  c.cell_height = 18;
  // A link on line 3, columns 5 to 24.
  c.link_at = [](std::uint32_t col, std::uint32_t line) -> std::optional<LinkSpan> {
    if (line == 3 && col >= 5 && col < 25) return LinkSpan{5, 25, "https://example.org"};
    return std::nullopt;
  };
  return c;
}

// Screen position of the middle of a cell.
Point at(std::uint32_t col, std::uint32_t line) {
  // The x offset of 2 lies in the left half of a 9 px cell, so cell_at gives the left side. For
  // at(3, 3), x is 100 + 10 + 27 + 2 = 139 and y is 50 + 10 + 54 + 9 = 123.
  return {kBounds.x + 10 + 9.0f * static_cast<float>(col) + 2,
          kBounds.y + 10 + 18.0f * static_cast<float>(line) + 9};
}

// Holds the canvas and its state across inputs, while each send starts from an empty output, so a
// check sees the effect of that one input. Tests may change c between sends, as an application
// would between frames.
struct Driver {
  TerminalCanvas c;
  TerminalCanvasState s;
  CanvasOutput send(CanvasInput in) {
    CanvasOutput out;
    canvas_update(c, s, kBounds, in, out);
    return out;
  }
  CanvasOutput move(std::optional<Point> p) {
    return send({CanvasInput::Kind::Moved, p, {}, PointerButton::Left});
  }
  CanvasOutput press(PointerButton b, std::optional<Point> p) {
    return send({CanvasInput::Kind::Pressed, p, {}, b});
  }
  CanvasOutput release(PointerButton b, std::optional<Point> p) {
    return send({CanvasInput::Kind::Released, p, {}, b});
  }
  // No position goes with the change, so it can drop a link underline but finds no link under the
  // pointer. Tests that need that send the event themselves with a point.
  CanvasOutput mods(bool ctrl, bool shift = false) {
    Modifiers m;
    m.ctrl = ctrl;
    m.shift = shift;
    return send(
        {CanvasInput::Kind::ModifiersChanged, std::nullopt, m, PointerButton::Left, 0, false});
  }
  CanvasOutput wheel(float delta, bool pixels, std::optional<Point> p) {
    CanvasInput in{CanvasInput::Kind::Wheel, p};
    in.wheel_delta = delta;
    in.wheel_in_pixels = pixels;
    return send(in);
  }
};

// The one action of an output, copied out of it.
template <class T>
std::optional<T> only(const CanvasOutput& out) {
  // Two actions give nothing just as none does, so a test asking for one also fails when an extra
  // action slips in. The copy matters because callers pass temporaries that are gone by the next
  // line.
  if (out.actions.size() != 1) return std::nullopt;
  const T* p = std::get_if<T>(&out.actions[0].action);
  return p ? std::optional<T>(*p) : std::nullopt;
}

// A pane that is too small, or a cell size of zero or NaN, still gives 2 by 1, and a huge pane
// stops at 1000 by 500. Each axis is limited by itself: infinite width with a height of 420 gives
// 1000 by 22.
TEST(TerminalCanvas, GridSizeIsClampedToUsableBounds) {
  struct Case {
    float w, h, cw, ch;
    GridSize expected;
  } cases[] = {
      {820, 420, 9, 18, {88, 22}},
      {5, 5, 9, 18, {2, 1}},
      {0, 0, 9, 18, {2, 1}},
      {1e7f, 1e7f, 9, 18, {1000, 500}},
      {820, 420, 0, 0, {2, 1}},
      {820, 420, std::nanf(""), std::nanf(""), {2, 1}},
      {std::numeric_limits<float>::infinity(), 420, 9, 18, {1000, 22}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grid_size_for(c.w, c.h, c.cw, c.ch), c.expected) << c.w << "x" << c.h;
  }
}

TEST(TerminalCanvas, ResizeIsPublishedOnlyWhenTheGridChanges) {
  Driver d{canvas(), {}};
  EXPECT_TRUE(d.send({}).actions.empty());
  d.c.reported_columns = 80;
  const auto r = only<CanvasAction::Resize>(d.send({}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->columns, 88u);
  EXPECT_EQ(r->lines, 22u);
}

// A cell is split at half its width: 4 px into a 9 px column is the left side and 5 px is the
// right. The last case falls past the grid, at (819 - 10) / 9 = 89 and (419 - 10) / 18 = 22, and
// is pulled back to the last cell, 87 and 21.
TEST(TerminalCanvas, PointerToCell) {
  struct Case {
    std::optional<Point> p;
    CellPoint expected;
  } cases[] = {
      {std::nullopt, {0, 0, CellSide::None}},
      {Point{kBounds.x + kBounds.width, 100}, {0, 0, CellSide::None}},  // right edge is outside
      {Point{kBounds.x + 2, kBounds.y + 3}, {0, 0, CellSide::Left}},    // the padding
      {Point{kBounds.x + 10 + 9 * 4 + 5, kBounds.y + 10 + 18}, {4, 1, CellSide::Right}},
      {Point{kBounds.x + 10 + 9 * 4 + 4, kBounds.y + 10}, {4, 0, CellSide::Left}},
      {Point{kBounds.x + 819, kBounds.y + 419}, {87, 21, CellSide::Right}},  // clamped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cell_at(kBounds, c.p, 9, 18, 88, 22), c.expected);
  }
  EXPECT_EQ(cell_at(kBounds, at(3, 3), 9, 18, 0, 0), (CellPoint{0, 0, CellSide::Left}));
}

// The selecting flag in the state links the steps: moves inside the pane extend the selection
// while it is under way, and the release clears the flag wherever the pointer is. That is why the
// second release at the end yields nothing.
TEST(TerminalCanvas, SelectionDragAndRelease) {
  Driver d{canvas(), {}};
  const auto start = only<CanvasAction::SelectStart>(d.press(PointerButton::Left, at(2, 1)));
  ASSERT_TRUE(start);
  EXPECT_EQ(start->point.column, 2u);
  const auto update = d.move(at(6, 2));
  ASSERT_TRUE(only<CanvasAction::SelectUpdate>(update));
  EXPECT_TRUE(update.captured);
  // Outside the pane the selection is not extended, but the release ends it.
  EXPECT_TRUE(d.move(Point{0, 0}).actions.empty());
  EXPECT_TRUE(only<CanvasAction::SelectEnd>(d.release(PointerButton::Left, Point{0, 0})));
  EXPECT_FALSE(d.s.selecting);
  EXPECT_TRUE(d.release(PointerButton::Left, at(1, 1)).actions.empty());
}

// Counts go round in threes, so a fourth click is simple again and a fifth selects a word. A count
// of 0 is treated as a single click.
TEST(TerminalCanvas, ClickCountPicksTheSelectionKind) {
  const std::pair<std::uint32_t, SelectionKind> cases[] = {
      {0, SelectionKind::Simple}, {1, SelectionKind::Simple}, {2, SelectionKind::Word},
      {3, SelectionKind::Line},   {4, SelectionKind::Simple}, {5, SelectionKind::Word},
  };
  for (const auto& [clicks, kind] : cases) {
    Driver d{canvas(), {}};
    CanvasInput in{CanvasInput::Kind::Pressed, at(2, 2), {}, PointerButton::Left};
    in.clicks = clicks;
    const auto start = only<CanvasAction::SelectStart>(d.send(in));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->kind, kind) << clicks;
  }
}

TEST(TerminalCanvas, PressesOutsideThePaneAreIgnored) {
  Driver d{canvas(), {}};
  const auto out = d.press(PointerButton::Left, Point{kBounds.x - 1, kBounds.y});
  EXPECT_TRUE(out.actions.empty());
  EXPECT_FALSE(out.captured);
}

TEST(TerminalCanvas, RightClickPastesTheClipboardAndMiddleClickThePrimarySelection) {
  Driver d{canvas(), {}};
  const auto right = d.press(PointerButton::Right, at(1, 1));
  ASSERT_TRUE(only<CanvasAction::Paste>(right));
  EXPECT_FALSE(std::get<CanvasAction::Paste>(right.actions[0].action).primary);
  const auto middle = d.press(PointerButton::Middle, at(1, 1));
  ASSERT_TRUE(only<CanvasAction::Paste>(middle));
  EXPECT_TRUE(std::get<CanvasAction::Paste>(middle.actions[0].action).primary);
}

TEST(TerminalCanvas, CtrlHoverUnderlinesAndCtrlClickOpensLinks) {
  Driver d{canvas(), {}};
  d.move(at(8, 3));
  EXPECT_EQ(canvas_cursor(d.c, d.s, kBounds, at(8, 3)), CursorIcon::Text);
  d.mods(true);
  const auto hover = d.move(at(8, 3));
  EXPECT_TRUE(hover.redraw);
  EXPECT_EQ(canvas_cursor(d.c, d.s, kBounds, at(8, 3)), CursorIcon::Hand);
  const auto underline = hovered_link_underline(d.c, d.s);
  ASSERT_TRUE(underline);
  EXPECT_FLOAT_EQ(underline->x, 10 + 5 * 9);
  EXPECT_FLOAT_EQ(underline->y, 10 + 4 * 18 - 2);
  EXPECT_FLOAT_EQ(underline->width, 20 * 9);
  // Same link again: no redraw.
  EXPECT_FALSE(d.move(at(9, 3)).redraw);
  const auto open = only<CanvasAction::OpenLink>(d.press(PointerButton::Left, at(9, 3)));
  ASSERT_TRUE(open);
  EXPECT_EQ(open->column, 9u);
  EXPECT_EQ(open->line, 3u);
  // Letting go of Ctrl drops the underline without a pointer move.
  EXPECT_TRUE(d.mods(false).redraw);
  EXPECT_FALSE(hovered_link_underline(d.c, d.s));
  EXPECT_EQ(canvas_cursor(d.c, d.s, kBounds, at(9, 3)), CursorIcon::Text);
  // A plain click on the link selects.
  EXPECT_TRUE(only<CanvasAction::SelectStart>(d.press(PointerButton::Left, at(9, 3))));
}

TEST(TerminalCanvas, CtrlPressedOverALinkUnderlinesItWithoutAMove) {
  Driver d{canvas(), {}};
  d.move(at(8, 3));
  Modifiers ctrl;
  ctrl.ctrl = true;
  EXPECT_TRUE(d.send({CanvasInput::Kind::ModifiersChanged, at(8, 3), ctrl}).redraw);
  EXPECT_TRUE(hovered_link_underline(d.c, d.s));
  EXPECT_EQ(canvas_cursor(d.c, d.s, kBounds, at(8, 3)), CursorIcon::Hand);
  EXPECT_TRUE(d.mods(false).redraw);
  // Off the link, or during a selection drag, Ctrl finds nothing.
  EXPECT_FALSE(d.send({CanvasInput::Kind::ModifiersChanged, at(1, 1), ctrl}).redraw);
  d.mods(false);
  // Column 1 is off the link, so this starts a selection. While it lasts no link is picked up,
  // even with Ctrl held and the pointer on column 8.
  d.press(PointerButton::Left, at(1, 3));
  EXPECT_FALSE(d.send({CanvasInput::Kind::ModifiersChanged, at(8, 3), ctrl}).redraw);
  EXPECT_FALSE(hovered_link_underline(d.c, d.s));
}

TEST(TerminalCanvas, CtrlClickOffALinkStillSelects) {
  Driver d{canvas(), {}};
  d.mods(true);
  EXPECT_TRUE(only<CanvasAction::SelectStart>(d.press(PointerButton::Left, at(1, 1))));
}

TEST(TerminalCanvas, ProgramsThatAskGetClicksDragsAndReleases) {
  CanvasModes m;
  m.mouse_reporting = m.mouse_motion = m.sgr_mouse = true;
  Driver d{canvas(m), {}};
  // Shift arrives in an event of its own and is remembered, so the later press, which carries no
  // modifiers itself, still reports it.
  d.mods(false, true);
  const auto press = only<CanvasAction::Report>(d.press(PointerButton::Left, at(3, 2)));
  ASSERT_TRUE(press);
  EXPECT_EQ(press->request.button, ReportButton::Left);
  EXPECT_TRUE(press->request.pressed);
  EXPECT_TRUE(press->request.focus);
  EXPECT_TRUE(press->request.sgr);
  EXPECT_TRUE(press->request.shift);
  EXPECT_EQ(press->request.column, 3u);
  EXPECT_EQ(press->request.line, 2u);
  EXPECT_EQ(canvas_cursor(d.c, d.s, kBounds, at(3, 2)), CursorIcon::Default);

  // Motion is reported once per cell and while a button is held: the move to column 4 gives one
  // report, the repeat none. Unlike the press, motion and wheel reports do not ask for focus.
  const auto drag = only<CanvasAction::Report>(d.move(at(4, 2)));
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->request.button, ReportButton::Motion);
  EXPECT_FALSE(drag->request.focus);
  EXPECT_TRUE(d.move(at(4, 2)).actions.empty());  // same cell: no second report

  // The program has seen the button go down, so it must hear of the release even outside the pane,
  // or it would take the button as still held.
  const auto up = only<CanvasAction::Report>(d.release(PointerButton::Left, Point{0, 0}));
  ASSERT_TRUE(up);
  EXPECT_FALSE(up->request.pressed);
  EXPECT_EQ(up->request.column, 0u);  // released outside: the origin cell
  EXPECT_EQ(up->request.line, 0u);
  // Motion without a held button is not reported.
  EXPECT_TRUE(d.move(at(6, 2)).actions.empty());

  const auto right = only<CanvasAction::Report>(d.press(PointerButton::Right, at(1, 1)));
  ASSERT_TRUE(right);  // reported, not pasted
  EXPECT_EQ(right->request.button, ReportButton::Right);
}

TEST(TerminalCanvas, WheelGoesToScrollbackArrowsOrReports) {
  CanvasModes alt;
  alt.alt_screen = alt.alternate_scroll = true;
  CanvasModes alt_app = alt;
  alt_app.app_cursor = true;
  CanvasModes reporting;
  reporting.mouse_reporting = true;
  // Alternate scroll is on here as well, so the check after the table shows that reporting comes
  // before arrow keys.
  reporting.alt_screen = reporting.alternate_scroll = true;

  // One wheel step is three lines. Pixels are divided by the 18 px cell height and rounded: 40 /
  // 18 = 2.2 gives 2, and 8 / 18 = 0.44 gives 0. With alternate scroll on the alternate screen,
  // the lines become that many arrow keys, whose form depends on app_cursor.
  struct Case {
    const char* name;
    CanvasModes modes;
    float delta;
    bool pixels;
    std::optional<CanvasAction::Value> expected;
  };
  const Case cases[] = {
      {"one step up scrolls three lines", {}, 1, false, CanvasAction::Scroll{3}},
      {"down", {}, -1, false, CanvasAction::Scroll{-3}},
      {"pixels by cell height", {}, 40, true, CanvasAction::Scroll{2}},
      {"less than half a cell is nothing", {}, 8, true, std::nullopt},
      {"NaN is nothing", {}, std::nanf(""), false, std::nullopt},
      {"alternate scroll", alt, 1, false, CanvasAction::Keys{"\x1b[A\x1b[A\x1b[A"}},
      {"alternate scroll, app cursor", alt_app, -1, false,
       CanvasAction::Keys{"\x1bOB\x1bOB\x1bOB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Driver d{canvas(c.modes), {}};
    const auto out = d.wheel(c.delta, c.pixels, at(1, 1));
    EXPECT_TRUE(out.captured);
    if (!c.expected) {
      EXPECT_TRUE(out.actions.empty());
      continue;
    }
    ASSERT_EQ(out.actions.size(), 1u);
    if (auto* s = std::get_if<CanvasAction::Scroll>(&*c.expected)) {
      auto* got = std::get_if<CanvasAction::Scroll>(&out.actions[0].action);
      ASSERT_TRUE(got);
      EXPECT_EQ(got->lines, s->lines);
    } else {
      auto* got = std::get_if<CanvasAction::Keys>(&out.actions[0].action);
      ASSERT_TRUE(got);
      EXPECT_EQ(got->bytes, std::get<CanvasAction::Keys>(*c.expected).bytes);
    }
  }

  Driver d{canvas(reporting), {}};
  const auto report = only<CanvasAction::Report>(d.wheel(-2, false, at(2, 2)));
  ASSERT_TRUE(report);
  EXPECT_EQ(report->request.button, ReportButton::WheelDown);
  EXPECT_EQ(report->request.repeat, 6u);
  EXPECT_FALSE(report->request.focus);

  // A wheel outside the pane is left to others.
  EXPECT_FALSE(d.wheel(1, false, Point{0, 0}).captured);
  // A wild delta does not build an unbounded key string.
  Driver wild{canvas(alt), {}};
  const auto keys = only<CanvasAction::Keys>(wild.wheel(1e9f, false, at(1, 1)));
  ASSERT_TRUE(keys);
  // An arrow key takes 3 bytes here, so this limits the string to kMaxGridLines key presses.
  EXPECT_LE(keys->bytes.size(), 3u * kMaxGridLines);
}

TEST(TerminalCanvas, WheelLinesSaturate) {
  // Lines for 1e12 steps are far beyond 32 bits, and converting such a float to an int is
  // undefined, so the value has to be limited first. A cell height of 0 gives 0 lines instead of a
  // division by zero.
  EXPECT_EQ(wheel_lines(1e12f, false, 18), INT32_MAX);
  EXPECT_EQ(wheel_lines(-1e12f, false, 18), INT32_MIN);
  EXPECT_EQ(wheel_lines(10, true, 0), 0);
}

TEST(TerminalCanvas, CursorChangeAsksForARedraw) {
  Driver d{canvas(), {}};
  d.send({CanvasInput::Kind::Redraw, Point{0, 0}});
  ASSERT_EQ(d.s.last_interaction, CursorIcon::Default);
  EXPECT_TRUE(d.move(at(1, 1)).redraw);  // now the text cursor
}

TEST(TerminalCanvas, CacheKeyCoversFocusAndFont) {
  CanvasCache cache;
  const CanvasCache::Key k{820, 420, true, 14, 9, 18};
  cache.key = k;
  EXPECT_TRUE(cache.valid_for(k));
  auto unfocused = k;
  unfocused.focused = false;
  EXPECT_FALSE(cache.valid_for(unfocused));
  auto bigger = k;
  bigger.font_size = 16;
  EXPECT_FALSE(cache.valid_for(bigger));
  cache.clear();
  EXPECT_FALSE(cache.valid_for(k));
}

}  // namespace
}  // namespace brisklane::ui

// The widget inside the headless runtime: real toolkit input in, messages out.
#include "ui/headless.hpp"
#include "ui/terminal_canvas_element.hpp"

namespace brisklane::ui {
namespace {

std::string name_of(const CanvasAction& a) {
  // The order must follow the alternatives of the action variant, as its index picks the name. A
  // new alternative in the middle would shift the names after it.
  static const char* names[] = {"resize", "scroll", "select-start", "select-update", "select-end",
                                "report", "keys",   "paste",        "open-link"};
  return names[a.action.index()];
}

TEST(TerminalCanvasHeadless, MouseInputBecomesMessages) {
  Headless h({400, 300});
  CanvasCache cache;
  std::vector<RenderCell> cells(10 * 5);
  int grids_built = 0;
  TerminalCanvas c = canvas();
  c.pane_id = 4242;
  c.grid_columns = 10;
  c.grid_lines = 5;
  c.reported_columns = 0;
  c.reported_lines = 0;
  // Called anew for each frame and captures c by reference, so a change to c below takes effect at
  // the next h.frame.
  auto root = [&] {
    return terminal_canvas<std::string>(
        c,
        [&] {
          ++grids_built;
          PaintGrid g;
          g.cells = cells;
          g.columns = 10;
          g.lines = 5;
          return g;
        },
        cache, [](const CanvasAction& a) -> std::optional<std::string> { return name_of(a); });
  };
  auto first = h.frame(root());
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], "resize");
  EXPECT_EQ(grids_built, 1);
  // The size comes from the 400 by 300 window, (400 - 20) / 9 = 42 columns and (300 - 20) / 18 =
  // 15 lines, not from the 10 by 5 grid. Reporting it back stops the resize messages.
  c.reported_columns = grid_size_for(400, 300, 9, 18).columns;
  c.reported_lines = grid_size_for(400, 300, 9, 18).lines;
  EXPECT_TRUE(h.frame(root()).empty());
  EXPECT_EQ(grids_built, 1);  // nothing changed: the cached drawing is reused

  std::vector<std::string> got;
  auto take = [&](std::vector<std::string> v) { got.insert(got.end(), v.begin(), v.end()); };
  h.mouse_move(40, 40);
  take(h.frame(root()));
  h.mouse_button(0, true);
  take(h.frame(root()));
  h.mouse_move(80, 60);
  take(h.frame(root()));
  h.mouse_button(0, false);
  take(h.frame(root()));
  EXPECT_EQ(got, (std::vector<std::string>{"select-start", "select-update", "select-end"}));

  got.clear();
  h.mouse_button(1, true);
  take(h.frame(root()));
  h.mouse_button(1, false);
  take(h.frame(root()));
  EXPECT_EQ(got, (std::vector<std::string>{"paste"}));

  // A focus change invalidates the drawing: the cursor looks different.
  c.focused = !c.focused;
  h.frame(root());
  EXPECT_EQ(grids_built, 2);
  forget_terminal_canvas(c.pane_id);
}

// A press and the first motion of a drag in one frame: the selection starts
// where the button went down, then follows the pointer.
TEST(TerminalCanvasHeadless, AQuickDragStartsWhereTheButtonWentDown) {
  Headless h({400, 300});
  CanvasCache cache;
  TerminalCanvas c = canvas();
  c.pane_id = 4243;
  c.grid_columns = 10;
  c.grid_lines = 5;
  c.reported_columns = grid_size_for(400, 300, 9, 18).columns;
  c.reported_lines = grid_size_for(400, 300, 9, 18).lines;
  auto cell_text = [](const CellPoint& p) {
    return std::to_string(p.column) + "," + std::to_string(p.line);
  };
  auto root = [&] {
    return terminal_canvas<std::string>(
        c, [] { return PaintGrid{}; }, cache,
        [&](const CanvasAction& a) -> std::optional<std::string> {
          if (const auto* s = std::get_if<CanvasAction::SelectStart>(&a.action))
            return "start " + cell_text(s->point);
          if (const auto* u = std::get_if<CanvasAction::SelectUpdate>(&a.action))
            return "update " + cell_text(u->point);
          return name_of(a);
        });
  };
  h.mouse_move(40, 40);  // column 3, line 1
  EXPECT_TRUE(h.frame(root()).empty());
  h.mouse_button(0, true);
  h.mouse_move(80, 60);  // column 7, line 2
  EXPECT_EQ(h.frame(root()), (std::vector<std::string>{"start 3,1", "update 7,2"}));
  h.mouse_button(0, false);
  EXPECT_EQ(h.frame(root()), (std::vector<std::string>{"select-end"}));
  forget_terminal_canvas(c.pane_id);
}

}  // namespace
}  // namespace brisklane::ui
