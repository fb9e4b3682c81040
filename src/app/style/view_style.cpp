/*
 * Builds buttons, modal layers and strips as element values, looking up their colours in the
 * current palette at the moment of the call. The flat and banner buttons are fixed settings of
 * `button`, while the accent button builds its own element because its border and hover fill come
 * from the caller. Nothing is kept between calls, so an element built before a theme switch keeps
 * its old colours until it is built again.
 */
#include "app/style/view_style.hpp"

namespace brisklane::app {

View button(std::string text, std::optional<Message> on_press, ButtonLook look, float size,
            ui::Padding padding, std::optional<ui::Color> text_color) {
  // A button that cannot act says so: its label is faint whatever its look.
  if (!on_press) text_color = slot(UiSlot::TextFaint);
  View t = View::text(std::move(text)).size(size).single_line();
  if (text_color) t = std::move(t).color(*text_color);
  View b = View::button(std::move(t), std::move(on_press)).padding(padding);
  switch (look) {
    case ButtonLook::Flat:
      return std::move(b)
          .hover_background(slot(UiSlot::Bg3))
          .hover_color(slot(UiSlot::Accent))
          .radius(5)
          .color(slot(UiSlot::Text));
    case ButtonLook::FlatDanger:
      return std::move(b)
          .hover_background(slot(UiSlot::Bg3))
          .hover_color(slot(UiSlot::Red))
          .radius(5)
          .color(slot(UiSlot::Text));
    case ButtonLook::Bordered:
      return std::move(b)
          .background(slot(UiSlot::Bg2))
          .hover_background(slot(UiSlot::Bg3))
          .hover_color(slot(UiSlot::Accent))
          .border(slot(UiSlot::Border), 1)
          .radius(5)
          .color(slot(UiSlot::Text));
    case ButtonLook::Bare:
      // No background, border, radius or hover colours: just the padded label, in `text_color` if
      // one applies.
      return b;
  }
  return b;
}

View flat_button(std::string text, std::optional<Message> on_press) {
  return button(std::move(text), std::move(on_press), ButtonLook::Flat, 12, ui::Padding(3, 9));
}

View accent_button(std::string text, std::optional<Message> on_press, ui::Color colour, float size,
                   ui::Padding padding) {
  // Read before `on_press` is moved, so the label colour chosen last does not rest on a moved-from
  // optional.
  const bool live = on_press.has_value();
  return View::button(View::text(std::move(text)).size(size).single_line(), std::move(on_press))
      .padding(padding)
      .background(slot(UiSlot::Bg3))
      .hover_background(colour)
      .hover_color(slot(UiSlot::Bg0))
      .border(colour, 1)
      .radius(6)
      .color(slot(live ? UiSlot::Text : UiSlot::TextFaint));
}

// A dimmed full-window layer with `card` centred on it.
View modal_layer(std::string id, View card, BoxStyle scrim, std::optional<Message> on_backdrop,
                 float padding) {
  // The scrim styles the window-filling container, not the card, which must bring its own box
  // look.
  return View::layer(std::move(id),
                     styled(View::container(std::move(card))
                                .width(ui::Fill)
                                .height(ui::Fill)
                                .padding(padding)
                                .center(),
                            scrim),
                     std::move(on_backdrop));
}

View strip(std::vector<View> row, float spacing, ui::Padding padding) {
  return styled(
      View::container(
          View::row(std::move(row)).spacing(spacing).width(ui::Fill).align_y(ui::Align::Center))
          .width(ui::Fill)
          .padding(padding),
      warning_banner_style());
}

View banner_button(std::string text, Message m) {
  // A plain Message always fills the optional, so this label never takes the faint colour of a
  // button without an action.
  return button(std::move(text), std::move(m), ButtonLook::Flat, 12, ui::Padding(5, 10));
}

}  // namespace brisklane::app
