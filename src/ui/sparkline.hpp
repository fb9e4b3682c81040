#pragma once
// A small area chart of recent readings (percent of the whole machine,
// oldest first, at most 60): the newest on the right edge, scaled to the
// largest reading but never below 5. The frame is computed apart from the
// drawing so it can be checked without a window.

#include <array>
#include <deque>
#include <vector>

#include "ui/geometry.hpp"

namespace brisklane::ui {

inline constexpr float kSparklineHeight = 20;
inline constexpr std::size_t kSparklineReadings = 60;

struct SparklineFrame {
  Rect baseline;    // empty when nothing is drawn
  float scale = 0;  // what a full-height reading stands for
  std::vector<Point> line;
  // The area under the line, one quad per segment down to the baseline (the
  // area is not convex).
  std::vector<std::array<Point, 4>> area;
};

// Relative to the chart's top-left corner. A reading that is not a finite
// number is drawn as 0 and left out of the scale: the first samples of a
// process can be 0/0.
SparklineFrame sparkline_frame(float width, float height, const std::deque<float>* readings);

// Draws the chart into `bounds`: the baseline in `border`, the area in
// `line` at alpha 0.18, the line 1.5 px wide.
void draw_sparkline(const Rect& bounds, const std::deque<float>* readings, Color border,
                    Color line);

}  // namespace brisklane::ui
