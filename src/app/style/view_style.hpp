#pragma once
// Colours and box looks of the workspace view, read from the current theme's
// palette row each time a view is built (the view is rebuilt after every
// update, so a theme switch shows at the next frame).

#include <optional>
#include <string>

#include "app/message.hpp"
#include "app/style/theme.hpp"
#include "ui/element.hpp"

namespace brisklane::app {

using View = ui::Element<Message>;

inline ui::Color slot(UiSlot s, float alpha = 1.0f) {
  const Color& c = current_palette()[s];
  return {c.r, c.g, c.b, alpha};
}
inline ui::Color black(float alpha) {
  return {0, 0, 0, alpha};
}

// A container look: background, border and radius, optional shadow.
struct BoxStyle {
  std::optional<ui::Color> background;
  ui::Color border{0, 0, 0, 0};
  float border_width = 0;
  float radius = 0;
  std::optional<ui::Color> shadow;
  float shadow_dx = 0, shadow_dy = 0, shadow_blur = 0;
};

inline View styled(View v, const BoxStyle& s) {
  View out = std::move(v).border(s.border, s.border_width).radius(s.radius);
  if (s.background) out = std::move(out).background(*s.background);
  if (s.shadow) out = std::move(out).shadow(*s.shadow, s.shadow_dx, s.shadow_dy, s.shadow_blur);
  return out;
}

inline BoxStyle rule_style() {
  return {slot(UiSlot::Bg1), slot(UiSlot::Border), 1, 0, {}, 0, 0, 0};
}
inline BoxStyle warning_banner_style() {
  return {slot(UiSlot::Bg2), slot(UiSlot::Yellow), 1, 0, {}, 0, 0, 0};
}
inline BoxStyle tab_style(bool active) {
  return active ? BoxStyle{slot(UiSlot::Bg0), slot(UiSlot::Accent), 1, 6, {}, 0, 0, 0}
                : BoxStyle{slot(UiSlot::Bg1), slot(UiSlot::Border), 1, 6, {}, 0, 0, 0};
}
inline BoxStyle rounded_highlight_style(bool on) {
  return on ? BoxStyle{slot(UiSlot::Bg3), {0, 0, 0, 0}, 0, 5, {}, 0, 0, 0} : BoxStyle{};
}
inline BoxStyle selected_row_style(bool selected) {
  return selected ? BoxStyle{slot(UiSlot::Bg3), slot(UiSlot::Accent), 1, 5, {}, 0, 0, 0}
                  : BoxStyle{{}, {0, 0, 0, 0}, 0, 5, {}, 0, 0, 0};
}
inline BoxStyle modal_style() {
  return {slot(UiSlot::Bg2), slot(UiSlot::Border), 1, 10, black(0.55f), 0, 12, 32};
}
inline BoxStyle dialog_card_style() {
  return {slot(UiSlot::Bg2), slot(UiSlot::Border), 1, 12, black(0.55f), 0, 8, 28};
}
inline BoxStyle warning_modal_style() {
  return {slot(UiSlot::Bg2), slot(UiSlot::Yellow), 1, 10, black(0.55f), 0, 12, 32};
}
inline BoxStyle menu_box_style() {
  return {slot(UiSlot::Bg2), slot(UiSlot::Border), 1, 8, black(0.5f), 0, 8, 24};
}
inline BoxStyle drop_box_style() {
  return {slot(UiSlot::Bg2), slot(UiSlot::Accent), 2, 10, {}, 0, 0, 0};
}
inline BoxStyle pane_banner_style() {
  return {slot(UiSlot::Bg2), {0, 0, 0, 0}, 0, 0, {}, 0, 0, 0};
}
inline BoxStyle explorer_list_style() {
  return {slot(UiSlot::Bg2), slot(UiSlot::Border), 1, 0, {}, 0, 0, 0};
}
inline BoxStyle selected_card_style(bool selected) {
  return selected ? BoxStyle{slot(UiSlot::Bg3), slot(UiSlot::Accent), 1, 6, {}, 0, 0, 0}
                  : BoxStyle{{}, {0, 0, 0, 0}, 0, 6, {}, 0, 0, 0};
}
// The docked Prompt Studio's column: the accent edge says it has the keys.
inline BoxStyle studio_frame_style(bool focused) {
  return {slot(UiSlot::Bg2), slot(focused ? UiSlot::Accent : UiSlot::Border), 1, 0, {}, 0, 0, 0};
}
// The cards of the full-window pages.
inline BoxStyle panel_card_style(UiSlot background) {
  return {slot(background), slot(UiSlot::Border), 1, 10, {}, 0, 0, 0};
}
inline BoxStyle divider_style() {
  return {slot(UiSlot::Border), {0, 0, 0, 0}, 0, 0, {}, 0, 0, 0};
}
// Scrims behind modal cards: the same black in every theme.
inline BoxStyle dialog_scrim_style() {
  return {black(0.35f), {0, 0, 0, 0}, 0, 0, {}, 0, 0, 0};
}
inline BoxStyle scrim_style() {
  return {black(0.45f), {0, 0, 0, 0}, 0, 0, {}, 0, 0, 0};
}
inline BoxStyle drop_scrim_style() {
  return {black(0.3f), {0, 0, 0, 0}, 0, 0, {}, 0, 0, 0};
}

// Tooltip boxes: framed, or (`tooltip_style`, the small buttons' tooltips)
// the background alone.
inline BoxStyle tooltip_box_style() {
  return {slot(UiSlot::Bg3), slot(UiSlot::Border), 1, 4, {}, 0, 0, 0};
}
inline BoxStyle tooltip_style() {
  return {slot(UiSlot::Bg3), {0, 0, 0, 0}, 0, 0, {}, 0, 0, 0};
}
// Where a tooltip goes and how its box looks; the text is size 11 in `text`.
struct TooltipPlace {
  ui::TooltipSide side = ui::TooltipSide::Below;
  float gap = 0;
  ui::Padding padding{5};
  std::optional<float> max_width;
};
inline ui::TooltipStyle tooltip_look(const BoxStyle& box, const TooltipPlace& place) {
  ui::TooltipStyle t;
  t.side = place.side;
  t.gap = place.gap;
  t.padding = place.padding;
  t.max_width = place.max_width;
  t.text = slot(UiSlot::Text);
  t.background = box.background.value_or(ui::Color{0, 0, 0, 0});
  t.border = box.border;
  t.border_width = box.border_width;
  t.radius = box.radius;
  return t;
}
// The workspace's tooltip: below its element, 4 px away, padding 4 × 8, at
// most 340 px wide, in `tooltip_box_style`.
inline ui::TooltipStyle workspace_tooltip() {
  return tooltip_look(tooltip_box_style(), {ui::TooltipSide::Below, 4, ui::Padding(4, 8), 340});
}
inline View with_tooltip(View v, std::string tip) {
  return std::move(v).tooltip(std::move(tip), workspace_tooltip());
}

// Text input looks: background, border at rest and with the focus, radius.
struct InputStyle {
  ui::Color background;
  ui::Color border;
  ui::Color focused_border;
  float radius = 4;
};
inline InputStyle input_style() {
  return {slot(UiSlot::Bg0), slot(UiSlot::Border), slot(UiSlot::Accent), 4};
}
// Red-bordered in every state while the last search found nothing.
inline InputStyle find_input_style(bool no_match) {
  if (no_match) return {slot(UiSlot::Bg0), slot(UiSlot::Red), slot(UiSlot::Red), 4};
  return input_style();
}
inline InputStyle palette_input_style() {
  return {slot(UiSlot::Bg1), slot(UiSlot::Accent), slot(UiSlot::Accent), 6};
}
inline View styled_input(View input, const InputStyle& s) {
  return std::move(input)
      .background(s.background)
      .border(s.border, 1)
      .focus_border(s.focused_border)
      .radius(s.radius)
      .color(slot(UiSlot::Text))
      .placeholder_color(slot(UiSlot::TextDim));
}

// Text of a size and colour.
inline View label(std::string s, float size, ui::Color c) {
  return View::text(std::move(s)).size(size).color(c);
}

// Buttons: a label in a button with the style's background and hover.
enum class ButtonLook : std::uint8_t { Flat, FlatDanger, Bordered, Bare };
View button(std::string text, std::optional<Message> on_press, ButtonLook look, float size,
            ui::Padding padding, std::optional<ui::Color> text_color = std::nullopt);
// The flat button of bars and dialogs: label size 12, padding 3 × 9.
View flat_button(std::string text, std::optional<Message> on_press);
// A button tinted with a colour: `bg_3` at rest, the colour when hot.
View accent_button(std::string text, std::optional<Message> on_press, ui::Color colour, float size,
                   ui::Padding padding);

inline Message run(Command c) {
  return Message{msg::RunCommand{c}};
}

// A dimmed full-window layer with `card` centred on it.
View modal_layer(std::string id, View card, BoxStyle scrim, std::optional<Message> on_backdrop,
                 float padding = 0);
// A full-width warning strip holding one row.
View strip(std::vector<View> row, float spacing, ui::Padding padding);
// A flat button of a strip.
View banner_button(std::string text, Message m);

// The header's fixed layout, which the menu dropdown lines up with.
inline constexpr float kHeaderHeight = 40;
inline constexpr float kBrandWidth = 112;
inline constexpr float kHeaderPaddingX = 14;
inline constexpr float kHeaderSpacing = 8;
// Where the first menu title starts.
inline constexpr float kMenuTitlesX = kHeaderPaddingX + kBrandWidth + kHeaderSpacing;

}  // namespace brisklane::app
