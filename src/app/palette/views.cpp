/*
 * Draws the open palette as a layer over the window: a dimmed backdrop, a centred card with the
 * query input on top, at most ten rows below it and a hint line at the foot. It only reads the
 * palette state. Typing, submitting, hovering and closing go out as messages, and the next draw
 * shows whatever state they led to.
 */
#include "app/palette/views.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/palette/palette.hpp"
#include "app/style/dialog.hpp"
#include "app/style/view_text.hpp"

namespace brisklane::app {
namespace {

// The matched character positions cut the label into runs, and each run becomes its own span, in
// the accent colour when it is part of the match.
View palette_label(const PaletteRow& row) {
  std::vector<View> spans;
  for (TextRun& run : marked_runs(row.item.label, row.positions))
    spans.push_back(
        label(std::move(run.text), 13, slot(run.marked ? UiSlot::Accent : UiSlot::Text)));
  return View::row(std::move(spans));
}

View palette_row(const CommandPalette& p, std::size_t index) {
  const PaletteRow& row = p.rows[index];
  // The filling space takes up the spare width and so pushes the shortcut to the right edge; an
  // item without a shortcut gets an empty label there.
  View content = View::row({palette_label(row), View::space(ui::Fill, ui::Shrink),
                            label(row.item.shortcut.value_or(""), 11, slot(UiSlot::TextDim))})
                     .width(ui::Fill)
                     .align_y(ui::Align::Center);
  // The index counts from the start of `rows`, not from the top of the window: with `top` at 5,
  // the third row drawn submits and hovers as 7.
  return styled(View::button(std::move(content), Message{msg::PaletteSubmit{index}})
                    .width(ui::Fill)
                    .padding(ui::Padding(7, 10))
                    .on_hover(Message{msg::PaletteHover{index}})
                    .id(palette_row_id(index)),
                selected_card_style(index == p.selected));
}

// The position is shown only when the rows do not all fit in the window. It counts from 1, so
// `selected` 11 among 37 rows reads "12 of 37".
std::string palette_footer(const CommandPalette& p) {
  const std::size_t n = p.rows.size();
  if (n == 0) return "No matching commands";
  if (n <= kPaletteWindowRows) return "↑↓ select · Enter run · Esc close";
  return std::to_string(p.selected + 1) + " of " + std::to_string(n) +
         " · ↑↓ select · Enter run · Esc close";
}

inline constexpr float kPaletteTop = 70;
inline constexpr float kPaletteWidth = 600;

}  // namespace

View palette_overlay(const App& app) {
  // The static empty palette gives the reference something that outlives the call, so a closed
  // palette draws as an empty list.
  static const CommandPalette kEmpty;
  const CommandPalette& p = app.palette ? *app.palette : kEmpty;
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
  // Stops at the end of the list: with 37 rows and `top` at 30, seven rows are drawn.
  const std::size_t end = std::min(p.rows.size(), p.top + kPaletteWindowRows);
  for (std::size_t i = p.top; i < end; ++i) rows.push_back(palette_row(p, i));
  std::vector<View> head;
  head.push_back(std::move(input));
  std::vector<View> foot;
  foot.push_back(label(palette_footer(p), 11, slot(UiSlot::TextDim)));
  View card =
      styled(View::container(card_column(std::string(kPaletteRowsId), std::move(head),
                                         View::column(std::move(rows)).spacing(2).width(ui::Fill),
                                         std::move(foot), 8))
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
