/*
 * Builds the frames, buttons, labels and chips that dialogs and pages share. The style functions
 * only choose colours for a state, and action_button turns such a choice into a widget. Colours
 * are looked up through slot each time, and nothing is kept between calls.
 */
#include "app/style/dialog.hpp"

#include <utility>
#include <vector>

#include "app/style/view_text.hpp"

namespace brisklane::app {

View modal_frame(std::string id, View content, Message dismiss) {
  // Opaque: a press on the card, outside its widgets, must not reach the
  // scrim and close the dialog.
  View box = View::container(std::move(content)).padding(kDialogPadding).max_width(kDialogMaxWidth);
  View card = styled(std::move(box).opaque(), dialog_card_style());
  return modal_layer(std::move(id), std::move(card), dialog_scrim_style(), std::move(dismiss));
}

View card_column(std::string id, std::vector<View> head, View body, std::vector<View> foot,
                 float spacing) {
  // Of no height of its own, the scroll area takes what the rows around it
  // leave, up to the body's height (or fills, when the body fills).
  std::vector<View> column = std::move(head);
  column.push_back(View::scrollable(std::move(id), std::move(body), ui::ScrollAxis::Vertical)
                       .scrollbar_width(6));
  // `head` itself became the column, so the order is head, scroll area, foot; the views are moved
  // out of `foot` one by one.
  for (View& v : foot) column.push_back(std::move(v));
  return View::column(std::move(column)).spacing(spacing).width(ui::Fill);
}

ActionButtonLook action_button_style(UiSlot colour, bool enabled, bool primary) {
  if (!enabled) {
    const ui::Color bg = slot(UiSlot::Bg1);
    const ui::Color faint = slot(UiSlot::TextFaint);
    // Normal and hover values are equal, so the pointer changes nothing. The values fill
    // ActionButtonLook by position, and since all six are colours, a swapped pair would still
    // compile.
    return {bg, bg, faint, faint, slot(UiSlot::Border), slot(UiSlot::Border)};
  }
  // Hovering a primary button only deepens its tint, from 0.16 to 0.28; text and border stay.
  if (primary)
    return {slot(colour, 0.16f), slot(colour, 0.28f), slot(colour),
            slot(colour),        slot(colour, 0.5f),  slot(colour, 0.5f)};
  // Neutral at rest; the given colour appears in text and border only under the pointer.
  return {slot(UiSlot::Bg1), slot(UiSlot::Bg3),    slot(UiSlot::Text),
          slot(colour),      slot(UiSlot::Border), slot(colour, 0.5f)};
}

View action_button(std::string caption, std::optional<Message> on_press, UiSlot colour,
                   bool primary) {
  // Whether a message exists has to be read here, before on_press is moved into the button.
  const ActionButtonLook look = action_button_style(colour, on_press.has_value(), primary);
  return View::button(View::text(std::move(caption)).size(12).single_line(), std::move(on_press))
      .padding(ui::Padding(5, 12))
      .background(look.background)
      .hover_background(look.hot_background)
      .color(look.text)
      .hover_color(look.hot_text)
      .border(look.border, 1)
      .hover_border(look.hot_border)
      .radius(6);
}

View git_placeholder(std::string title, std::optional<std::string> detail) {
  std::vector<View> col{label(std::move(title), 18, slot(UiSlot::Text))};
  if (detail) col.push_back(label(std::move(*detail), 12, slot(UiSlot::TextDim)));
  return styled(View::container(View::column(std::move(col)).spacing(8)).padding(20).max_width(720),
                panel_card_style(UiSlot::Bg2));
}

View page_frame(std::string id, View page) {
  // Read before `page` is moved into the container, after which its width could no longer be
  // relied on.
  const bool fills = page.width().kind == ui::Length::Kind::Fill;
  View inner = View::container(std::move(page)).padding(ui::Padding(18, 22));
  // The padded container in between has to fill as well, to pass the frame's width on to the page.
  if (fills) inner = std::move(inner).width(ui::Fill);
  return View::container(View::scrollable(std::move(id), std::move(inner), ui::ScrollAxis::Vertical)
                             .scrollbar_width(6)
                             .height(ui::Fill)
                             .width(ui::Fill))
      .width(ui::Fill)
      .height(ui::Fill)
      .background(slot(UiSlot::Bg0));
}

View section_label(std::string text) {
  return label(std::move(text), 10, slot(UiSlot::TextDim));
}

View agent_presence_icon(AgentKind kind) {
  // Every kind other than Codex, None included, gets the yellow glyph.
  const bool codex = kind == AgentKind::Codex;
  const UiSlot colour = codex ? UiSlot::Accent : UiSlot::Yellow;
  return View::container(label(codex ? "\u25ce" : "\u2736", 16, slot(colour)))
      .width(ui::Fixed(34))
      .height(ui::Fixed(34))
      .center()
      .background(slot(colour, 0.12f))
      .border(slot(colour, 0.35f), 1)
      .radius(8);
}

AgentChoiceLook agent_choice_style(bool selected, bool available) {
  const ui::Color text = slot(available ? UiSlot::Text : UiSlot::TextFaint);
  // Selection is tested first, so a selected but unavailable choice keeps the accent tint and
  // shows its state by faint text alone. In this struct the border comes before the text, unlike
  // in ActionButtonLook.
  if (selected) {
    const ui::Color tint = slot(UiSlot::Accent, 0.16f);
    return {tint, tint, slot(UiSlot::Accent), text};
  }
  const ui::Color bg = slot(UiSlot::Bg1);
  return {bg, available ? slot(UiSlot::Bg3) : bg, slot(UiSlot::Border), text};
}

}  // namespace brisklane::app
