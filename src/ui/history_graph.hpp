#pragma once
// A small area chart of a history of percentages (0 to 100), newest on the
// right, with a read-out of the value under the pointer and its age. The
// frame is computed apart from the drawing, so it can be checked without a
// window.

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/geometry.hpp"

namespace brisklane::ui {

struct HistoryGraphColors {
  Color background;   // bg_0
  Color border;       // the 50 % and 0 % lines
  Color text;         // the read-out label
  Color text_dim;     // the read-out rule
  Color accent_dark;  // line, area and dot
};

inline constexpr int kHistoryGraphSamples = 90;
inline constexpr int kHistoryGraphSecondsPerSample = 2;
inline constexpr float kHistoryGraphHeight = 46;

// Everything one draw paints, relative to the graph's top-left corner, in
// painting order: rectangles, the area (one quad per segment down to the
// 0 % line, as the area under a line is not convex), the line, then the
// read-out's rule, dot and label.
struct HistoryGraphFrame {
  struct Fill {
    Rect rect;
    Color color;
  };
  struct Dot {
    Point centre;
    float radius = 0;
    Color color;
  };
  struct Label {
    Point at;
    std::string text;
    float size = 0;
    Color color;
  };
  std::vector<Fill> rects;
  std::vector<std::array<Point, 4>> area;
  Color area_color;
  std::vector<Point> line;
  Color line_color;
  float line_width = 2;
  std::optional<Fill> rule;
  std::optional<Dot> dot;
  std::optional<Label> label;
};

// The frame for a graph of `width` × `height` over `values` (oldest first);
// `pointer`, relative to the graph, when the pointer is over it.
HistoryGraphFrame history_graph_frame(float width, float height, const std::deque<float>& values,
                                      std::optional<Point> pointer,
                                      const HistoryGraphColors& colors);

// Draws the graph into `bounds` of the current frame, with the read-out when
// the pointer is over its visible part.
void draw_history_graph(const Rect& bounds, const std::deque<float>& values,
                        const HistoryGraphColors& colors);

}  // namespace brisklane::ui
