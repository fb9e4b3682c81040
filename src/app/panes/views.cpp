/*
 * Builds the views of a tab's pane area, the paste question and the close question from a const
 * App; user input leaves as messages, so nothing here changes the app itself. pane_grid_view takes
 * the active tab, node_view walks its split tree down to the leaves, and cell frames one terminal
 * with its banner. Split geometry runs both ways: split_portions turns a ratio into layout shares,
 * split_grab_rect finds the gap those shares leave, and split_drag_ratio turns a pointer position
 * back into a ratio. Layout spacing and both rectangle calculations must use the same kSplitGap,
 * or the divider leaves the gap.
 */
#include "app/panes/views.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/panes/close.hpp"
#include "app/panes/view_terminal.hpp"
#include "app/style/view_text.hpp"
#include "ui/layers.hpp"
#include "ui/paint.hpp"

namespace brisklane::app {
namespace {

// Lives only for one pane_grid_view call and holds references, so the drawing callbacks capture
// ids by value instead of this struct. `several` turns on the frame around a cell.
struct GridContext {
  const App& app;
  const Tab& tab;
  bool several = false;
};

View state_banner(const App& app, const TerminalPane& pane) {
  std::string text;
  UiSlot colour = UiSlot::Yellow;
  const auto& st = pane.state.state;
  if (const auto* e = std::get_if<PaneState::Exited>(&st)) {
    text = "Process exited";
    // has_code decides, not the value, so a clean exit still reads "Process exited with code 0".
    if (e->has_code) text += " with code " + std::to_string(e->code);
    text += " — Enter: restart";
    if (const auto chord = shortcut_label(app.key_map, Command(CommandKind::ClosePane)))
      text += " · " + *chord + ": close";
  } else if (const auto* f = std::get_if<PaneState::StartFailed>(&st)) {
    text = "Could not start " + pane.profile.name + ": " + f->message;
    colour = UiSlot::Red;
  }
  return styled(View::container(label(std::move(text), 12, slot(colour)))
                    .width(ui::Fill)
                    .padding(ui::Padding(6, 12)),
                pane_banner_style());
}

View cell(const GridContext& g, std::uint64_t pane_id) {
  const App& app = g.app;
  const bool is_focus = g.tab.focused == pane_id && g.tab.panes.contains(pane_id);
  View content = View::space(ui::Fill, ui::Fill);
  const auto it = app.terminals.find(pane_id);
  // An id without a terminal record still gets its frame and press area, around an empty space.
  if (it != app.terminals.end()) {
    // The frame stays on the focus pane, but its cursor goes hollow while
    // the explorer or the docked studio has the keys.
    const bool keys_elsewhere =
        (app.side_panel == SidePanel::Explorer && app.screen.focus.explorer) ||
        (app.prompt_studio && app.studio_docked && app.screen.focus.studio);
    const bool has_focus = is_focus && !keys_elsewhere;
    if (app.terminal_widgets) content = terminal_view(app, it->second, has_focus);
    // The content fills whatever height the banner leaves, so the banner sits below the terminal
    // rather than over it.
    if (!std::holds_alternative<PaneState::Active>(it->second.state.state))
      content = View::column({std::move(content), state_banner(app, it->second)})
                    .width(ui::Fill)
                    .height(ui::Fill);
  }
  // The padding matches the border width, which keeps the one-pixel frame off the terminal's outer
  // cells; a lone pane has neither.
  View framed = View::container(std::move(content))
                    .width(ui::Fill)
                    .height(ui::Fill)
                    .padding(g.several ? 1.0f : 0.0f)
                    .id("pane-" + std::to_string(pane_id));
  if (g.several)
    framed = std::move(framed).border(slot(is_focus ? UiSlot::Accent : UiSlot::Border), 1);
  // A press anywhere in the cell focuses the pane, without taking the press
  // from the terminal inside.
  return View::stack(
      {std::move(framed),
       View::canvas(ui::Fill, ui::Fill, [pane_id](const ui::Rect& r, std::vector<Message>& out) {
         if (ui::layers::pressed_in(r)) out.push_back(Message{msg::FocusPane{pane_id}});
       })});
}

// A split's ratio as portions of 1000 for its two children, each at least 1.
std::pair<int, int> split_portions(float ratio) {
  // Clamping alone would let NaN through, and converting NaN to int is undefined, so a ratio that
  // is not finite becomes an even split.
  const float r = std::isfinite(ratio) ? std::clamp(ratio, 0.0f, 1.0f) : 0.5f;
  // Adding 0.5 rounds to the nearest portion: 0.3 gives 300 here and 700 for the other side.
  const int a = std::max(1, static_cast<int>(r * 1000.0f + 0.5f));
  // The pair need not add up to 1000: a ratio of 1 gives 1000 and 1. Divide by a + b to get a true
  // share.
  return {a, std::max(1, 1000 - a)};
}

// The divider of one split: under the cells in drawing order, so that its
// grab area takes the pointer before the terminals' edges do.
View divider(std::uint64_t split_id, SplitAxis axis, float ratio) {
  const ui::Color hot = slot(UiSlot::Accent, 0.6f);
  return View::canvas(ui::Fill, ui::Fill,
                      [split_id, axis, ratio, hot](const ui::Rect& r, std::vector<Message>& out) {
                        const bool h = axis == SplitAxis::SideBySide;
                        const ui::Rect grab = split_grab_rect(axis, ratio, r);
                        // The handle's name comes from the split's id, so it stays the same while
                        // dragging changes the ratio and moves the rectangle.
                        const auto d =
                            ui::layers::drag_handle("split-" + std::to_string(split_id), grab);
                        // `held` is tested as well as `hovered` so that a drag continues when the
                        // pointer runs ahead of the grab area.
                        if (!d.hovered && !d.held) return;
                        ui::layers::resize_cursor(h);
                        const float inset = (kSplitGrab - kSplitGap) / 2;
                        // Only the gap is painted, not the wider grab area: with a grab of 6 and a
                        // gap of 2 the inset is 2 on either side.
                        ui::paint::fill(h ? ui::Rect{grab.x + inset, grab.y, kSplitGap, grab.height}
                                          : ui::Rect{grab.x, grab.y + inset, grab.width, kSplitGap},
                                        hot, 0);
                        if (!d.moved) return;
                        const float next = split_drag_ratio(axis, r, d.x, d.y);
                        // The message carries the resulting ratio, not a step, and is skipped when
                        // the pointer has moved without really changing it, for instance while
                        // held against a limit.
                        if (std::abs(next - ratio) > 1e-4f)
                          out.push_back(Message{msg::PaneResized{split_id, next}});
                      });
}

View node_view(const GridContext& g, std::uint64_t node_id, int depth) {
  const PaneGrid::Node* node = g.tab.panes.node(node_id);
  // An unknown node id draws as empty space, and the depth limit ends the recursion even if the
  // tree links back to itself.
  if (!node || depth > 64) return View::space(ui::Fill, ui::Fill);
  if (const auto* leaf = std::get_if<PaneGrid::Leaf>(node)) return cell(g, leaf->pane);
  const auto& split = std::get<PaneGrid::Split>(*node);
  // Ratios as portions of 1000; the gap between the two cells is the
  // split's grab line.
  const auto [a, b] = split_portions(split.ratio);
  View first = node_view(g, split.first, depth + 1);
  View second = node_view(g, split.second, depth + 1);
  View cells =
      split.axis == SplitAxis::SideBySide
          ? View::row(
                {View::container(std::move(first)).width(ui::FillPortion(a)).height(ui::Fill),
                 View::container(std::move(second)).width(ui::FillPortion(b)).height(ui::Fill)})
          : View::column(
                {View::container(std::move(first)).height(ui::FillPortion(a)).width(ui::Fill),
                 View::container(std::move(second)).height(ui::FillPortion(b)).width(ui::Fill)});
  cells = std::move(cells).spacing(kSplitGap).width(ui::Fill).height(ui::Fill);
  return View::stack({divider(node_id, split.axis, split.ratio), std::move(cells)});
}

}  // namespace

// Repeats the layout's arithmetic, rounding to portions included, so the grab area is centred on
// the drawn gap. For a width of 802 and a ratio of 0.25, extent is 800, centre is 200 + 1 = 201,
// and the area runs from 198 to 204 around the gap at 200 to 202.
ui::Rect split_grab_rect(SplitAxis axis, float ratio, const ui::Rect& split) {
  const bool h = axis == SplitAxis::SideBySide;
  const float extent = std::max(0.0f, (h ? split.width : split.height) - kSplitGap);
  const auto [a, b] = split_portions(ratio);
  const float centre = extent * static_cast<float>(a) / static_cast<float>(a + b) + kSplitGap / 2;
  const float start = centre - kSplitGrab / 2;
  return h ? ui::Rect{split.x + start, split.y, kSplitGrab, split.height}
           : ui::Rect{split.x, split.y + start, split.width, kSplitGrab};
}

// Inverse of split_grab_rect: with a width of 802, a pointer 201 from the left edge gives 200 /
// 800 = 0.25.
float split_drag_ratio(SplitAxis axis, const ui::Rect& split, float x, float y) {
  const bool h = axis == SplitAxis::SideBySide;
  const float extent = (h ? split.width : split.height) - kSplitGap;
  // Written as a negated test so that NaN also lands here, before anything is divided by extent.
  if (!(extent > 0)) return 0.5f;
  const float along = (h ? x - split.x : y - split.y) - kSplitGap / 2;
  // The range the session file keeps, narrowed so that neither side falls
  // under the least pane size while there is room for both.
  float lo = 0.1f, hi = 0.9f;
  // An extent of 200 narrows the range to 0.25-0.75, and 100 leaves exactly 0.5. Below 100 the
  // limits would cross, which std::clamp does not allow, so the plain 0.1-0.9 range stays.
  if (extent >= 2 * kMinPaneSize) {
    lo = std::max(lo, kMinPaneSize / extent);
    hi = std::min(hi, 1.0f - kMinPaneSize / extent);
  }
  const float r = along / extent;
  return std::isfinite(r) ? std::clamp(r, lo, hi) : 0.5f;
}

View pane_grid_view(const App& app) {
  const Tab* tab = active_tab(app);
  if (!tab || !tab->panes.root()) return View::space(ui::Fill, ui::Fill);
  GridContext g{app, *tab, tab->panes.panes().size() >= 2};
  // A maximized pane bypasses the tree, so no dividers are built. An id no longer in the grid
  // falls through to the full layout.
  if (const auto zoomed = tab->panes.maximized(); zoomed && tab->panes.contains(*zoomed))
    return cell(g, *zoomed);
  return node_view(g, *tab->panes.root(), 0);
}

View paste_confirmation_bar(const App& app) {
  // Without a pending paste the count is 0 and the strip can still be built.
  const std::size_t n = app.pending_paste ? paste_line_count(app.pending_paste->text) : 0;
  std::vector<View> row;
  row.push_back(label("⚠", 16, slot(UiSlot::Yellow)));
  row.push_back(
      View::column({label("Paste " + std::to_string(n) + " lines?", 13, slot(UiSlot::Text)),
                    label("This shell has not enabled bracketed paste: every line will run as "
                          "soon as it is pasted.",
                          12, slot(UiSlot::TextDim))})
          .spacing(2));
  row.push_back(View::space(ui::Fill, ui::Shrink));
  row.push_back(accent_button("Paste and run (Enter)", Message{msg::PasteConfirmed{}},
                              slot(UiSlot::Yellow), 12, ui::Padding(6, 12))
                    .id("paste-run"));
  row.push_back(accent_button("Cancel (Esc)", Message{msg::PasteCancelled{}}, slot(UiSlot::Accent),
                              12, ui::Padding(6, 12))
                    .id("paste-cancel"));
  return strip(std::move(row), 12, ui::Padding(10, 14));
}

View close_confirm_overlay(const App& app) {
  // An empty PendingClose stands in when nothing is pending, so the text can be built without a
  // separate branch.
  const CloseDialogText t = close_dialog_text(app.pending_close.value_or(PendingClose{}));
  std::vector<View> programs;
  // The entries, then past the last one shown the count of the others.
  for (std::size_t i = 0; i < t.lines.size(); ++i)
    programs.push_back(i < kCloseDialogMaxEntries ? label(t.lines[i], 13, slot(UiSlot::Text))
                                                  : label(t.lines[i], 12, slot(UiSlot::TextDim)));
  View buttons = View::row({View::space(ui::Fill, ui::Shrink),
                            accent_button(t.cancel, Message{msg::CancelClose{}},
                                          slot(UiSlot::Accent), 13, ui::Padding(6, 14))
                                .id("close-cancel"),
                            accent_button(t.confirm, Message{msg::ConfirmClose{}},
                                          slot(UiSlot::Red), 13, ui::Padding(6, 14))
                                .id("close-confirm")})
                     .spacing(8)
                     .width(ui::Fill)
                     .align_y(ui::Align::Center);
  View card = styled(View::container(View::column({label(t.title, 18, slot(UiSlot::Text)),
                                                   label(t.heading, 13, slot(UiSlot::TextDim)),
                                                   View::column(std::move(programs)).spacing(4),
                                                   std::move(buttons)})
                                         .spacing(12)
                                         .width(ui::Fill))
                         .width(ui::Fixed(480))
                         .padding(22),
                     warning_modal_style());
  // Only the buttons act: any other press on the layer, the card included, cancels.
  return modal_layer("brisklane-close-confirm", std::move(card), scrim_style(),
                     Message{msg::CancelClose{}});
}

}  // namespace brisklane::app
