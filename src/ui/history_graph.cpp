/*
 * Turns a history of percentages into shapes, then paints them. history_graph_frame does the
 * arithmetic relative to the graph's corner, and draw_history_graph feeds it the pointer and
 * shifts its points to the bounds. Samples are anchored at the right edge, so a short history
 * leaves the left part bare. The read-out stays unset when no sample lies under the pointer, and
 * the painter skips whatever is unset or empty.
 */
#include "ui/history_graph.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ui/paint.hpp"

namespace brisklane::ui {
namespace {

constexpr float kTopMargin = 2;
constexpr float kAreaAlpha = 0.15f;
constexpr float kMiddleLineAlpha = 0.5f;
constexpr float kRuleAlpha = 0.6f;
constexpr float kDotRadius = 3;
constexpr float kLabelSize = 11;
constexpr float kLabelMargin = 4;
constexpr float kLabelMinLeft = 2;
constexpr float kLabelAdvancePerByte = 6;

Color with_alpha(Color c, float a) {
  c.a = a;
  return c;
}

// The value is rounded for display but not clamped, unlike the plotted point: 120 reads "120 %"
// while its dot sits at the top. 37.4 from 4 samples back reads "37 % · 8 s ago".
std::string percent_label(float v, int samples_back) {
  char buf[64];
  if (samples_back == 0) {
    std::snprintf(buf, sizeof buf, "%.0f %% now", static_cast<double>(v));
  } else {
    std::snprintf(buf, sizeof buf, "%.0f %% \u00b7 %d s ago", static_cast<double>(v),
                  samples_back * kHistoryGraphSecondsPerSample);
  }
  return buf;
}

}  // namespace

HistoryGraphFrame history_graph_frame(float w, float h, const std::deque<float>& values,
                                      std::optional<Point> pointer,
                                      const HistoryGraphColors& colors) {
  HistoryGraphFrame f;
  // An empty frame paints nothing, and later divisions by `step` rely on a width of at least 1.
  if (w < 1 || h < 1) return f;
  f.rects.push_back({{0, 0, w, h}, colors.background});
  f.rects.push_back({{0, h / 2, w, 1}, with_alpha(colors.border, kMiddleLineAlpha)});
  f.rects.push_back({{0, h - 1, w, 1}, colors.border});

  const float step = w / static_cast<float>(kHistoryGraphSamples - 1);
  const float bottom = h - 1;
  const int n = static_cast<int>(values.size());
  // At h = 46, 0 maps to y 45, 100 to y 2 and 50 to y 23.5, the centre of the one-unit middle
  // line.
  auto y_of = [&](float v) { return bottom - std::clamp(v, 0.0f, 100.0f) / 100.0f * (h - 3); };
  // The newest sample is at x = w; only a full 90 samples reach x = 0.
  auto x_of = [&](int i) { return w - static_cast<float>(n - 1 - i) * step; };
  static_assert(kTopMargin == 2);  // y(100) = (h - 1) - (h - 3)

  f.area_color = with_alpha(colors.accent_dark, kAreaAlpha);
  f.line_color = colors.accent_dark;
  // A single sample makes no segment, but it can still be read out below.
  if (n >= 2) {
    f.line.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      f.line.push_back({x_of(i), y_of(values[static_cast<std::size_t>(i)])});
    f.area.reserve(static_cast<std::size_t>(n - 1));
    for (std::size_t i = 0; i + 1 < f.line.size(); ++i) {
      const Point a = f.line[i], b = f.line[i + 1];
      // The corners go round the outline, so the quad's sides do not cross.
      f.area.push_back({a, b, Point{b.x, bottom}, Point{a.x, bottom}});
    }
  }

  if (!pointer || n < 1) return f;
  // Written as a negated test so that NaN coordinates are rejected too.
  if (!(pointer->x >= 0 && pointer->x < w && pointer->y >= 0 && pointer->y < h)) return f;
  // Counts samples back from the right edge: at w = 178 the step is 2, so x = 170 gives k = 4.
  const int k = std::max(0, static_cast<int>(std::round((w - pointer->x) / step)));
  if (k >= n) return f;
  const float v = values[static_cast<std::size_t>(n - 1 - k)];
  const float r = w - static_cast<float>(k) * step;
  f.rule = HistoryGraphFrame::Fill{{r, 0, 1, h}, with_alpha(colors.text_dim, kRuleAlpha)};
  f.dot = HistoryGraphFrame::Dot{{r, y_of(v)}, kDotRadius, colors.accent_dark};
  std::string text = percent_label(v, k);
  // The label goes on the side away from the rule.
  const float left =
      r > w / 2 ? kLabelMargin
                : std::max(kLabelMinLeft, (w - kLabelMargin) - kLabelAdvancePerByte *
                                                                   static_cast<float>(text.size()));
  // `left` has already used the text's size, so the text can be moved here.
  f.label = HistoryGraphFrame::Label{{left, kTopMargin}, std::move(text), kLabelSize, colors.text};
  return f;
}

void draw_history_graph(const Rect& bounds, const std::deque<float>& values,
                        const HistoryGraphColors& colors) {
  const HistoryGraphFrame f =
      history_graph_frame(bounds.width, bounds.height, values, paint::pointer_over(bounds), colors);
  const Point o{bounds.x, bounds.y};
  auto at = [&](Point p) { return Point{o.x + p.x, o.y + p.y}; };
  for (const auto& r : f.rects) {
    paint::fill({o.x + r.rect.x, o.y + r.rect.y, r.rect.width, r.rect.height}, r.color, 0);
  }
  if (!f.area.empty()) {
    std::vector<std::array<Point, 4>> quads;
    quads.reserve(f.area.size());
    for (const auto& q : f.area) quads.push_back({at(q[0]), at(q[1]), at(q[2]), at(q[3])});
    paint::fill_quads(quads, f.area_color);
  }
  if (!f.line.empty()) {
    std::vector<Point> line;
    line.reserve(f.line.size());
    for (Point p : f.line) line.push_back(at(p));
    paint::polyline(line, f.line_color, f.line_width);
  }
  if (f.rule) {
    const Rect& r = f.rule->rect;
    paint::fill({o.x + r.x, o.y + r.y, r.width, r.height}, f.rule->color, 0);
  }
  if (f.dot) paint::fill_circle(at(f.dot->centre), f.dot->radius, f.dot->color);
  if (f.label) {
    const Point p = at(f.label->at);
    paint::text(p.x, p.y, FontFace::Ui, f.label->size, f.label->color, f.label->text);
  }
}

}  // namespace brisklane::ui
