/*
 * Breaks text greedily in two steps: wrap_lines cuts it at line feeds, and wrap_paragraph fills
 * lines word by word within each piece, appending positions in the whole text to one vector.
 */
#include "ui/text_wrap.hpp"

namespace brisklane::ui {
namespace {

void wrap_paragraph(std::string_view text, std::size_t from, std::size_t to, float width,
                    const std::function<float(std::string_view)>& width_of,
                    std::vector<TextLine>& out) {
  auto word_end = [&](std::size_t at) {
    while (at < to && text[at] != ' ') ++at;
    return at;
  };
  auto skip_blanks = [&](std::size_t at) {
    while (at < to && text[at] == ' ') ++at;
    return at;
  };
  std::size_t begin = from;
  std::size_t end = word_end(skip_blanks(from));  // the line's first word, after leading blanks
  while (true) {
    const std::size_t next = skip_blanks(end);
    if (next >= to) break;
    const std::size_t next_end = word_end(next);
    // The candidate line is measured whole from `begin`, so the blanks inside it count. At one
    // unit per character and width 5, "aa bb cc" gives {0, 5} and {6, 2}.
    if (width_of(text.substr(begin, next_end - begin)) <= width + kWrapSlack) {
      end = next_end;
      continue;
    }
    out.push_back({begin, end - begin});
    begin = next;
    end = next_end;
  }
  // Trailing blanks are kept: they were in the text, and take no room that matters.
  out.push_back({begin, to - begin});
}

}  // namespace

std::vector<TextLine> wrap_lines(std::string_view text, float width,
                                 const std::function<float(std::string_view)>& width_of) {
  std::vector<TextLine> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t feed = text.find('\n', from);
    const std::size_t to = feed == std::string_view::npos ? text.size() : feed;
    wrap_paragraph(text, from, to, width, width_of, out);
    // The paragraph is wrapped before this test, so empty text, or text ending in a line feed,
    // still yields a final empty line.
    if (feed == std::string_view::npos) break;
    from = feed + 1;
  }
  return out;
}

}  // namespace brisklane::ui
