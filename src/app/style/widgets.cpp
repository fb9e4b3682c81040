/*
 * Builds the rows, cards and bars that panels compose into their layouts, each returned as a View.
 * The labelled rows share one helper, so name and value are laid out alike with or without a
 * caption or graph. The graph and the editor are canvases instead: they draw later from a lambda
 * that owns copies of what it needs. The change bar keeps its arithmetic apart from its drawing,
 * so the widths can be computed without a View.
 */
#include "app/style/widgets.hpp"

#include <algorithm>
#include <utility>

#include "app/style/dialog.hpp"
#include "ui/history_graph.hpp"

namespace brisklane::app {
namespace {

// The filling space between the labels takes the spare width and pushes the value to the far end.
View value_line(std::string label, std::string value) {
  return View::row({app::label(std::move(label), 12, slot(UiSlot::Text)), View::space(ui::Fill),
                    app::label(std::move(value), 12, slot(UiSlot::Text))})
      .align_y(ui::Align::Center);
}

// The monitor's area chart of one history ring, with its pointer read-out.
View history_graph(const std::deque<float>& history) {
  // These colours are looked up while the view is built; the editor below looks its own up when it
  // draws.
  const ui::HistoryGraphColors colors{slot(UiSlot::Bg0), slot(UiSlot::Border), slot(UiSlot::Text),
                                      slot(UiSlot::TextDim), slot(UiSlot::AccentDark)};
  // A copy: the canvas may be drawn after the state it was built from moved on.
  return View::canvas(ui::Fill, ui::Fixed(ui::kHistoryGraphHeight),
                      [values = history, colors](const ui::Rect& r, std::vector<Message>&) {
                        ui::draw_history_graph(r, values, colors);
                      });
}

}  // namespace

View caption_text(std::string text) {
  return app::label(std::move(text), 11, slot(UiSlot::TextDim));
}

View metric_row(std::string label, std::string value, std::optional<std::string> caption) {
  std::vector<View> lines;
  lines.push_back(value_line(std::move(label), std::move(value)));
  // Presence decides, not length: an empty but present caption still adds a second line.
  if (caption) lines.push_back(caption_text(std::move(*caption)));
  return View::column(std::move(lines)).spacing(2);
}

View stat_row(std::string label, std::string value, const std::deque<float>& history) {
  return View::column({value_line(std::move(label), std::move(value)), history_graph(history)})
      .spacing(4);
}

View multi_line_editor(std::string id, const ui::TextEditorContent& content,
                       std::string placeholder, EditorBox box,
                       std::function<Message(ui::TextEditorAction)> on_edit) {
  // The height follows the text within the box's bounds, with 1.3 times the font size per line:
  // 16.9 at the default 13.
  const float height = ui::text_editor_height(content.text, box.font_size * 1.3f, 12,
                                              box.min_height, box.max_height);
  // The content is copied: the canvas may be drawn after the state moved on.
  return View::canvas(
      ui::Fill, ui::Fixed(height),
      [id = std::move(id), content, placeholder = std::move(placeholder), box,
       on_edit = std::move(on_edit)](const ui::Rect& r, std::vector<Message>& out) {
        const ui::TextInputLook look{slot(UiSlot::Bg0),
                                     slot(UiSlot::Border),
                                     slot(UiSlot::Accent),
                                     slot(UiSlot::Text),
                                     slot(UiSlot::TextDim),
                                     box.radius,
                                     1};
        // The captured content is const, so an edit is not applied here: it leaves as a message,
        // and the new text shows once a view is built from the changed state.
        if (auto action = ui::draw_text_editor(id, r, content, placeholder, ui::FontFace::Ui,
                                               box.font_size, ui::Padding(6, 8), look))
          out.push_back(on_edit(std::move(*action)));
      });
}

View section_card(std::string heading, std::string value, std::string caption, UiSlot colour) {
  View swatch =
      View::container(View::space(ui::Fixed(8), ui::Fixed(8))).background(slot(colour)).radius(2);
  return styled(
      View::container(
          View::column(
              {View::row({std::move(swatch), section_label(std::move(heading))}).spacing(6),
               label(std::move(value), 24, slot(UiSlot::Text)),
               label(std::move(caption), 11, slot(UiSlot::TextDim))})
              .spacing(4))
          .padding(ui::Padding(12, 14))
          .width(ui::Fill),
      BoxStyle{slot(UiSlot::Bg2), slot(UiSlot::Border), 1, 10, {}, 0, 0, 0});
}

ChangeBar change_bar_widths(std::uint64_t added, std::uint64_t removed, std::uint64_t largest) {
  const std::uint64_t total = added + removed;
  // Returning two zero widths here also keeps total from being a zero divisor below.
  if (total == 0) return {};
  // A scale below this row's own total (or zero) would draw past the box or
  // divide by zero: the row then fills the bar.
  const double scale = static_cast<double>(std::max(largest, total));
  // The floor of 4 keeps a small change visible: 1 line against a largest of 1000 would otherwise
  // be 0.11 wide.
  const double width = std::max(4.0, kChangeBarWidth * static_cast<double>(total) / scale);
  // With 30 added, 10 removed and a largest of 80, the width is 110 * 40 / 80 = 55, green is 30 *
  // 55 / 40 = 41.25 and red the remaining 13.75.
  const double green = static_cast<double>(added) * width / static_cast<double>(total);
  return {static_cast<float>(green), static_cast<float>(width - green)};
}

View change_bar(std::uint64_t added, std::uint64_t removed, std::uint64_t largest) {
  const ChangeBar w = change_bar_widths(added, removed, largest);
  auto part = [](float width, UiSlot colour) {
    return View::container(View::space(ui::Fixed(width), ui::Fixed(6)))
        .width(ui::Fixed(width))
        .height(ui::Fixed(6))
        .background(slot(colour))
        .radius(2);
  };
  return View::row({part(w.green, UiSlot::Green), part(w.red, UiSlot::Red)}).spacing(1);
}

}  // namespace brisklane::app
