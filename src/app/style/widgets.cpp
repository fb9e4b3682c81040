#include "app/style/widgets.hpp"

#include <algorithm>
#include <utility>

#include "ui/paint.hpp"

namespace brisklane::app {
namespace {

constexpr float kGraphHeight = 36;
constexpr float kGraphSlots = 90;  // three minutes of samples

View value_line(std::string label, std::string value) {
  return View::row({app::label(std::move(label), 12, slot(UiSlot::Text)), View::space(ui::Fill),
                    app::label(std::move(value), 12, slot(UiSlot::Text))})
      .align_y(ui::Align::Center);
}

// One bar per value, newest at the right edge, 0 % at the bottom.
View history_graph(const std::deque<float>& history) {
  std::vector<float> values(history.begin(), history.end());
  const ui::Color fill = slot(UiSlot::Accent);
  const ui::Color back = slot(UiSlot::Bg2);
  return View::canvas(
      ui::Fill, ui::Fixed(kGraphHeight),
      [values = std::move(values), fill, back](const ui::Rect& r, std::vector<Message>&) {
        ui::paint::fill(r, back, 3);
        if (values.empty() || r.width <= 0) return;
        const float step = r.width / kGraphSlots;
        float x = r.x + r.width - step * float(values.size());
        for (float v : values) {
          const float h = r.height * std::clamp(v, 0.0f, 100.0f) / 100.0f;
          ui::paint::fill({x, r.y + r.height - h, step, h}, fill, 0);
          x += step;
        }
      });
}

}  // namespace

View caption_text(std::string text) {
  return app::label(std::move(text), 10, slot(UiSlot::TextDim));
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

}  // namespace brisklane::app
