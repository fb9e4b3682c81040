/*
 * Builds three pieces of the workspace window from the app state: a strip with the current notice,
 * the about box and the hint shown while files are dragged in. The functions only read App and
 * return a fresh View; a press acts through the Message stored in a button or layer. Both overlays
 * finish in modal_layer and differ in whether they give it a message for presses.
 */
#include "app/workspace/views.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/style/view_text.hpp"
#include "base/version.hpp"

namespace brisklane::app {
namespace {}  // namespace

View notice_bar(const App& app) {
  std::vector<View> row;
  row.push_back(label("!", 15, slot(UiSlot::Yellow)));
  row.push_back(label(app.notice.value_or(""), 12, slot(UiSlot::Text)));
  // The filling space takes the leftover width, which pushes Dismiss to the right end of the
  // strip.
  row.push_back(View::space(ui::Fill, ui::Shrink));
  row.push_back(
      button("Dismiss", Message{msg::DismissNotice{}}, ButtonLook::Flat, 12, ui::Padding(4, 10))
          .id("notice-dismiss"));
  return strip(std::move(row), 10, ui::Padding(6, 14));
}

View about_overlay(const App&) {
  View head = View::row({brand_mark(44),
                         View::column({label(std::string(kProductName), 22, slot(UiSlot::Text)),
                                       label(std::string("Version ") + base::kVersion, 12,
                                             slot(UiSlot::TextDim))})
                             .spacing(2)})
                  .spacing(14)
                  .align_y(ui::Align::Center);
  View credits =
      View::column({label("Interface: Dear ImGui (MIT License); terminal core: Brisklane's own.",
                          12, slot(UiSlot::TextDim)),
                    label("Terminal font: JetBrains Mono (SIL Open Font License 1.1).", 12,
                          slot(UiSlot::TextDim))})
          .spacing(4);
  View close = View::row({View::space(ui::Fill, ui::Shrink),
                          button("Close (Esc)", Message{msg::CloseAbout{}}, ButtonLook::Flat, 12,
                                 ui::Padding(6, 14))
                              .id("about-close")})
                   .width(ui::Fill);
  // The card passes its presses on: anywhere on the layer closes the box.
  View card =
      styled(View::container(View::column({std::move(head), std::move(credits), std::move(close)})
                                 .spacing(14)
                                 .width(ui::Fill))
                 .width(ui::Fixed(460))
                 .padding(22),
             modal_style());
  // The layer sends the same message as the Close button, so both ways out are handled alike.
  return modal_layer("brisklane-about", std::move(card), dialog_scrim_style(),
                     Message{msg::CloseAbout{}});
}

View drop_overlay(const App& app) {
  const TerminalPane* pane = focused_terminal(app);
  // With no focused terminal the hint still reads as a sentence: "Quoted for the terminal".
  const std::string shell = pane ? pane->profile.name : "the terminal";
  View card = styled(
      View::container(
          View::column({label("Drop to insert the path", 16, slot(UiSlot::Text)),
                        label("Quoted for " + shell + " · inserted at the prompt, not executed", 12,
                              slot(UiSlot::TextDim))})
              .spacing(4)
              .align_x(ui::Align::Center))
          .padding(ui::Padding(16, 24)),
      drop_box_style());
  // No message is passed here, so a press on this layer sends nothing, unlike in the about box.
  return modal_layer("brisklane-drop", std::move(card), drop_scrim_style(), std::nullopt);
}

}  // namespace brisklane::app
