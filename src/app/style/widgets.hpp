#pragma once
// Row builders several panels share: a small dim caption, a labelled value
// with a caption line under it, and a labelled value over a history graph.

#include <deque>
#include <optional>
#include <string>

#include "app/style/view_style.hpp"

namespace brisklane::app {

// Size 10, dimmed: section names and explanations.
View caption_text(std::string text);

// "LABEL ... VALUE" and, when given, a caption under it.
View metric_row(std::string label, std::string value, std::optional<std::string> caption);

// "LABEL ... VALUE" over a graph of `history` (percent, oldest first).
View stat_row(std::string label, std::string value, const std::deque<float>& history);

}  // namespace brisklane::app
