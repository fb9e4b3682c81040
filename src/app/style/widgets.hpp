#pragma once
// Row builders several panels share: a small dim caption, a labelled value
// with a caption line under it, a labelled value over a history graph, and
// the multi-line editor in the theme's input colours.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "app/style/view_style.hpp"
#include "ui/text_editor.hpp"

namespace brisklane::app {

// Size 11, dimmed: section names and explanations.
View caption_text(std::string text);

// "LABEL ... VALUE" and, when given, a caption under it.
View metric_row(std::string label, std::string value, std::optional<std::string> caption);

// "LABEL ... VALUE" over a graph of `history` (percent, oldest first).
View stat_row(std::string label, std::string value, const std::deque<float>& history);

struct EditorBox {
  float font_size = 13;
  float radius = 4;
  float min_height = 30;
  float max_height = 110;
};
// A controlled multi-line editor, as tall as its text within the box's
// bounds (it scrolls inside beyond them); `on_edit` makes each edit a message.
View multi_line_editor(std::string id, const ui::TextEditorContent& content,
                       std::string placeholder, EditorBox box,
                       std::function<Message(ui::TextEditorAction)> on_edit);

// A figure card: a swatch in `colour` beside the section name, the value
// large, a dim caption under it.
View section_card(std::string heading, std::string value, std::string caption, UiSlot colour);

// A file's added (green) and removed (red) lines as a bar, its width scaled
// against the largest total among the rows shown.
inline constexpr double kChangeBarWidth = 110;
struct ChangeBar {
  float green = 0;
  float red = 0;
  bool operator==(const ChangeBar&) const = default;
};
ChangeBar change_bar_widths(std::uint64_t added, std::uint64_t removed, std::uint64_t largest);
View change_bar(std::uint64_t added, std::uint64_t removed, std::uint64_t largest);

}  // namespace brisklane::app
