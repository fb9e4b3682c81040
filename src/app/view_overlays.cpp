// The menu dropdown and the command palette: the two overlays that float
// under the header rather than in the middle of the window.

#include <string>
#include <utility>
#include <vector>

#include "app/commands/menus.hpp"
#include "app/view_parts.hpp"
#include "app/style/view_text.hpp"

namespace brisklane::app {
namespace {

// Two less than kHeaderHeight (40), so the menu box starts just above the header's bottom edge.
inline constexpr float kMenuBoxTop = 38;
inline constexpr float kMenuBoxWidth = 340;
inline constexpr float kPaletteTop = 70;
inline constexpr float kPaletteWidth = 600;

// The padding sits on the outer container, so the divider style colours the inner one-unit strip
// and the line keeps a margin on every side.
View menu_separator() {
  return View::container(
             styled(View::container(View::space(ui::Fill, ui::Fixed(1))).width(ui::Fill),
                    divider_style()))
      .width(ui::Fill)
      .padding(ui::Padding(4, 8));
}

// `index` is the item's position in the list from menu_items, separators included, and goes back
// unchanged in the click and hover messages. A disabled item still reports hovering, but it has no
// click message, no hand cursor and no highlight.
View menu_row(const MenuItem& item, std::size_t index, bool hovered) {
  const bool on = item.enabled;
  View content =
      View::row(
          {label(item.label.value_or(""), 13, slot(on ? UiSlot::Text : UiSlot::TextFaint)),
           View::space(ui::Fill, ui::Shrink),
           label(item.shortcut.value_or(""), 11, slot(on ? UiSlot::TextDim : UiSlot::TextFaint))})
          .spacing(16)
          .width(ui::Fill)
          .align_y(ui::Align::Center);
  // A disabled item still takes its press, so a click on it keeps the menu open.
  std::optional<Message> press;
  if (on) press = Message{msg::MenuItemClick{index}};
  View row = View::button(std::move(content), std::move(press))
                 .width(ui::Fill)
                 .padding(ui::Padding(6, 10))
                 .on_hover(Message{msg::MenuItemHover{index}})
                 .id("menu-item-" + std::to_string(index));
  if (on) row = std::move(row).hand_cursor();
  return styled(std::move(row), selected_row_style(hovered && on));
}

View palette_label(const PaletteRow& row) {
  std::vector<View> spans;
  for (TextRun& run : marked_runs(row.item.label, row.positions))
    spans.push_back(
        label(std::move(run.text), 13, slot(run.marked ? UiSlot::Accent : UiSlot::Text)));
  return View::row(std::move(spans));
}

// `index` must be below p.rows.size(); it isn't checked here, and palette_overlay keeps to that
// range. It counts from the start of the full list, not of the visible window, so it can be
// compared with p.selected and sent back as it is.
View palette_row(const CommandPalette& p, std::size_t index) {
  const PaletteRow& row = p.rows[index];
  View content = View::row({palette_label(row), View::space(ui::Fill, ui::Shrink),
                            label(row.item.shortcut.value_or(""), 11, slot(UiSlot::TextDim))})
                     .width(ui::Fill)
                     .align_y(ui::Align::Center);
  return styled(View::button(std::move(content), Message{msg::PaletteSubmit{index}})
                    .width(ui::Fill)
                    .padding(ui::Padding(7, 10))
                    .on_hover(Message{msg::PaletteHover{index}})
                    .id("palette-row-" + std::to_string(index)),
                selected_card_style(index == p.selected));
}

// The position is shown only when the list is longer than the window, where some rows are out of
// sight. p.selected counts from zero, so 4 in a long list of 30 reads "5 of 30".
std::string palette_footer(const CommandPalette& p) {
  const std::size_t n = p.rows.size();
  if (n == 0) return "No matching commands";
  if (n <= kPaletteWindowRows) return "↑↓ select · Enter run · Esc close";
  return std::to_string(p.selected + 1) + " of " + std::to_string(n) +
         " · ↑↓ select · Enter run · Esc close";
}

}  // namespace

// Menu 0 starts at kMenuTitlesX, 14 + 112 + 8 = 134, and menu 2 adds the widths of titles 0 and 1.
// An index past the last menu stops after the last title.
float menu_dropdown_x(const App& app, std::size_t menu) {
  float x = kMenuTitlesX;
  for (std::size_t i = 0; i < menu && i < app.menus.size(); ++i)
    x += menu_title_width(app.menus[i].name);
  return x;
}

View menu_dropdown(const App& app) {
  // With no open menu this falls back to menu 0, and the same index picks both the items and the
  // horizontal position.
  const std::size_t open = app.menu_bar.open_menu.value_or(0);
  const std::vector<MenuItem> items = menu_items(app, open);
  std::vector<View> rows;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An item without a label is a separator. It still uses up an index: with a separator at 2,
    // the next row is 3.
    if (!items[i].label)
      rows.push_back(menu_separator());
    else
      rows.push_back(menu_row(items[i], i, app.menu_bar.hovered_item == i));
  }
  View box = styled(View::container(View::column(std::move(rows)).spacing(1).width(ui::Fill))
                        .width(ui::Fixed(kMenuBoxWidth))
                        .padding(5),
                    menu_box_style())
                 .opaque();
  // The layer starts at the box's top edge and leaves the header above it
  // alone, so the menu titles keep the pointer (moving along the bar
  // switches menus); a press anywhere else in the layer closes the menu.
  View placed = View::container(std::move(box))
                    .width(ui::Fill)
                    .height(ui::Fill)
                    .padding(ui::Padding(0, 0, 0, menu_dropdown_x(app, open)));
  return View::column({View::space(ui::Fill, ui::Fixed(kMenuBoxTop)),
                       View::layer("brisklane-menu", std::move(placed), Message{msg::MenuClose{}})})
      .width(ui::Fill)
      .height(ui::Fill);
}

View palette_overlay(const App& app) {
  // A static object rather than a temporary, so `p` can refer to either palette without copying
  // the open one.
  static const CommandPalette kEmpty;
  const CommandPalette& p = app.palette ? *app.palette : kEmpty;
  // Enter in the field sends PaletteSubmit without an index, while pressing a row sends that row's
  // own index.
  View input =
      styled_input(View::text_input(
                       "brisklane-command-palette", p.query, "Type a command…",
                       [](std::string q) { return Message{msg::PaletteQuery{std::move(q)}}; },
                       Message{msg::PaletteSubmit{std::nullopt}})
                       .size(14)
                       .padding(ui::Padding(10, 12))
                       .width(ui::Fill),
                   palette_input_style());
  std::vector<View> rows;
  // Rows are built from p.top for at most kPaletteWindowRows. The minimum cuts the last window
  // short, and a top at or past the end gives an empty list.
  const std::size_t end = std::min(p.rows.size(), p.top + kPaletteWindowRows);
  for (std::size_t i = p.top; i < end; ++i) rows.push_back(palette_row(p, i));
  View card =
      styled(View::container(View::column({std::move(input),
                                           View::column(std::move(rows)).spacing(2).width(ui::Fill),
                                           label(palette_footer(p), 11, slot(UiSlot::TextDim))})
                                 .spacing(8)
                                 .width(ui::Fill))
                 .width(ui::Fixed(kPaletteWidth))
                 .padding(10),
             modal_style())
          .opaque();
  View scrim =
      styled(View::container(
                 View::column({View::space(ui::Fixed(0), ui::Fixed(kPaletteTop)), std::move(card)}))
                 .width(ui::Fill)
                 .height(ui::Fill)
                 .align_x(ui::Align::Center),
             dialog_scrim_style());
  return View::layer("brisklane-palette", std::move(scrim), Message{msg::PaletteClose{}});
}

}  // namespace brisklane::app
