/*
 * Works out the chart's shape relative to its own top-left corner, then shifts it to the bounds
 * and hands it to the painter. Size checks, missing readings and scaling are settled in the first
 * step, so drawing tests only for an empty baseline or line.
 */
#include "ui/sparkline.hpp"

#include <algorithm>
#include <cmath>

#include "ui/paint.hpp"

namespace brisklane::ui {

SparklineFrame sparkline_frame(float w, float h, const std::deque<float>* readings) {
  SparklineFrame f;
  // Negated so that a NaN size also gives the empty frame.
  if (!(w >= 1 && h >= 1)) return f;
  f.baseline = {0, h - 1, w, 1};
  if (!readings || readings->size() < 2) return f;
  const std::size_t n = readings->size();
  f.scale = 5.0f;
  for (float v : *readings)
    if (std::isfinite(v)) f.scale = std::max(f.scale, v);
  // The step depends on 60 readings, not on n: at width 118 it is 2, so three readings sit at x
  // 114, 116 and 118.
  const float step = w / static_cast<float>(kSparklineReadings - 1);
  const float bottom = h - 1;
  f.line.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const float v = (*readings)[k];
    const float share = std::isfinite(v) ? std::clamp(v / f.scale, 0.0f, 1.0f) : 0.0f;
    // At height 20 a zero reading lies at y 19 and a full-scale one at y 2, leaving the stroke
    // room at the top.
    f.line.push_back({w - static_cast<float>(n - 1 - k) * step, bottom - share * (h - 3)});
  }
  f.area.reserve(n - 1);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const Point a = f.line[k], b = f.line[k + 1];
    f.area.push_back({a, b, Point{b.x, bottom}, Point{a.x, bottom}});
  }
  return f;
}

void draw_sparkline(const Rect& bounds, const std::deque<float>* readings, Color border,
                    Color line) {
  const SparklineFrame f = sparkline_frame(bounds.width, bounds.height, readings);
  if (f.baseline.width <= 0) return;
  const Point o{bounds.x, bounds.y};
  paint::fill({o.x + f.baseline.x, o.y + f.baseline.y, f.baseline.width, f.baseline.height}, border,
              0);
  if (f.line.empty()) return;
  std::vector<std::array<Point, 4>> quads;
  quads.reserve(f.area.size());
  for (const auto& q : f.area)
    quads.push_back({Point{o.x + q[0].x, o.y + q[0].y}, Point{o.x + q[1].x, o.y + q[1].y},
                     Point{o.x + q[2].x, o.y + q[2].y}, Point{o.x + q[3].x, o.y + q[3].y}});
  paint::fill_quads(quads, Color{line.r, line.g, line.b, 0.18f});
  std::vector<Point> points;
  points.reserve(f.line.size());
  for (Point p : f.line) points.push_back({o.x + p.x, o.y + p.y});
  paint::polyline(points, line, 1.5f);
}

}  // namespace brisklane::ui
