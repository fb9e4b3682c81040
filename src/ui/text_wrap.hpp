#pragma once
// Breaking text into lines that fit a width, at the gaps between words.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace brisklane::ui {

// Widths are sums of glyph advances: a text measured at exactly the width
// it was broken for still fits.
inline constexpr float kWrapSlack = 0.01f;

// One line of a wrapped text: a piece of it, by position.
struct TextLine {
  std::size_t begin = 0, size = 0;
  friend bool operator==(const TextLine&, const TextLine&) = default;
};

// The lines `text` takes within `width`. A line feed always ends a line;
// otherwise a line ends at the blank before the first word that would pass
// `width` (the blanks there belong to no line). A word wider than `width`
// keeps a line of its own and passes it. `width_of` measures one line as it
// will be drawn.
std::vector<TextLine> wrap_lines(std::string_view text, float width,
                                 const std::function<float(std::string_view)>& width_of);

}  // namespace brisklane::ui
