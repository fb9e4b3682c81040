#include "ui/text_wrap.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace brisklane::ui {
namespace {

// Every character (UTF-8 sequence) 8 wide.
float width_of(std::string_view s) {
  float n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return 8 * n;
}

std::vector<std::string> lines(std::string_view text, float width) {
  std::vector<std::string> out;
  for (const TextLine& l : wrap_lines(text, width, width_of))
    out.emplace_back(text.substr(l.begin, l.size));
  return out;
}

TEST(WrapLines, BreaksAtTheGapBeforeTheWordThatWouldPassTheWidth) {
  const struct {
    std::string text;
    float width;
    std::vector<std::string> want;
  } cases[] = {
      {"", 80, {""}},
      {"short text", 80, {"short text"}},  // exactly the width
      {"short texts", 80, {"short", "texts"}},
      {"one two three four", 72, {"one two", "three", "four"}},
      // A word wider than the line keeps a line of its own.
      {"a verylongwordindeed b", 40, {"a", "verylongwordindeed", "b"}},
      // Blanks at a break belong to no line; blanks that lead a paragraph
      // stay (an indent).
      {"one   two", 32, {"one", "two"}},
      {"  indented words", 80, {"  indented", "words"}},
      // Line feeds end lines, empty ones too.
      {"a b\n\nc d", 800, {"a b", "", "c d"}},
      {"first line\nsecond", 48, {"first", "line", "second"}},
      // Characters, not bytes: "é" is two bytes.
      {"\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9",
       80,
       {"\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\u00e9\u00e9"}},
      // No room at all: one word a line, nothing lost.
      {"a b c", 0, {"a", "b", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines(c.text, c.width), c.want) << c.text;
}

}  // namespace
}  // namespace brisklane::ui
