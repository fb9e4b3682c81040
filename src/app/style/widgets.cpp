#include "app/style/widgets.hpp"

#include <algorithm>
#include <utility>

#include "ui/history_graph.hpp"

namespace brisklane::app {
namespace {

View value_line(std::string label, std::string value) {
  return View::row({app::label(std::move(label), 12, slot(UiSlot::Text)), View::space(ui::Fill),
                    app::label(std::move(value), 12, slot(UiSlot::Text))})
      .align_y(ui::Align::Center);
}

// The monitor's area chart of one history ring, with its pointer read-out.
View history_graph(const std::deque<float>& history) {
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
        if (auto action = ui::draw_text_editor(id, r, content, placeholder, ui::FontFace::Ui,
                                               box.font_size, ui::Padding(6, 8), look))
          out.push_back(on_edit(std::move(*action)));
      });
}

}  // namespace brisklane::app
