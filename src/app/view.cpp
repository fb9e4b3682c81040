#include "app/view.hpp"

#include <string>

#include "app/theme.hpp"

namespace brisklane::app {
namespace {

ui::Color ui_color(UiSlot slot) {
  const Color& c = current_palette()[slot];
  return {c.r, c.g, c.b, c.a};
}

constexpr float kHeaderHeight = 40;
constexpr float kStatusHeight = 26;

View header() {
  return View::container(View::row({
                                       View::text("Brisklane").color(ui_color(UiSlot::Accent)),
                                       View::space(ui::Fill, ui::Shrink),
                                   })
                             .width(ui::Fill)
                             .align_y(ui::Align::Center))
      .width(ui::Fill)
      .height(ui::Fixed(kHeaderHeight))
      .padding(ui::Padding(0, 14))
      .align_y(ui::Align::Center)
      .background(ui_color(UiSlot::Bg1));
}

// A one-pixel line in the border colour across the window.
View rule() {
  return View::space(ui::Fill, ui::Fixed(1)).background(ui_color(UiSlot::Border));
}

View workspace(const App& app) {
  View content = app.workspace_message
                     ? View::text(*app.workspace_message).color(ui_color(UiSlot::Red))
                     : View::space(ui::Shrink, ui::Shrink);
  return View::container(std::move(content))
      .width(ui::Fill)
      .height(ui::Fill)
      .center()
      .background(ui_color(UiSlot::Bg0));
}

View status_bar(const App& app) {
  const std::size_t tabs = app.tabs.size();
  const std::string left = tabs == 1 ? "1 tab" : std::to_string(tabs) + " tabs";
  return View::container(
             View::row({
                           View::text(left).color(ui_color(UiSlot::TextDim)),
                           View::space(ui::Fill, ui::Shrink),
                           View::text("Brisklane 0.2.1").color(ui_color(UiSlot::TextFaint)),
                       })
                 .width(ui::Fill))
      .width(ui::Fill)
      .height(ui::Fixed(kStatusHeight))
      .padding(ui::Padding(0, 12))
      .align_y(ui::Align::Center)
      .background(ui_color(UiSlot::Bg1));
}

}  // namespace

View app_view(const App& app) {
  return View::column({header(), rule(), workspace(app), rule(), status_bar(app)})
      .width(ui::Fill)
      .height(ui::Fill);
}

ui::Theme app_theme(const App&) {
  return {ui_color(UiSlot::Bg0),   ui_color(UiSlot::Text),   ui_color(UiSlot::Accent),
          ui_color(UiSlot::Green), ui_color(UiSlot::Yellow), ui_color(UiSlot::Red)};
}

}  // namespace brisklane::app
