#include "settings/text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace brisklane::settings {
namespace {

TEST(SettingsText, TrimCollapseAndOneLine) {
  struct Case {
    std::string in;
    std::string trimmed;
    std::string collapsed;
    std::string shown;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"  a  b  ", "a  b", "a b", "  a  b  "},
      {"\u00A0x\u2028y\u3000", "x\u2028y", "x y", "\u00A0x\\u2028y\u3000"},
      {"line\r\nnext\t", "line\r\nnext", "line next", "line\\r\\nnext\\t"},
      {"\x1b[31mred", "\x1b[31mred", "\x1b[31mred", "\\u001B[31mred"},
      {"\xC2\x85"
       "nel",
       "nel", "nel", "\\u0085nel"},
      {"bad\xFF", "bad\xFF", "bad\uFFFD", "bad\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_space(c.in), c.trimmed) << c.in;
    EXPECT_EQ(collapse_space(c.in), c.collapsed) << c.in;
    EXPECT_EQ(one_line(c.in), c.shown) << c.in;
  }
}

}  // namespace
}  // namespace brisklane::settings

namespace brisklane::settings {
namespace {

TEST(SettingsText, NonAsciiOutsideStringsIsFound) {
  struct Case {
    const char* text;
    std::optional<std::pair<std::size_t, std::size_t>> at;  // line, column
  };
  const Case cases[] = {
      {"font_size = \u03C9\n", {{1, 13}}},
      {"\u03C9 = 1", {{1, 1}}},
      {"a = 1 \u03C9", {{1, 7}}},
      {"a = [1, \u03C9]", {{1, 9}}},
      {"a = {x = 1, \u03C9}", {{1, 13}}},
      {"[t]\na = 1\nb = \uFF10", {{3, 5}}},
      {"a = \"\u03C9\"\nb = \u03C9", {{2, 5}}},
      {"a = \"\\\"\u03C9\" # \u03C9\nb = '\u03C9' \u03C9", {{2, 9}}},
      // Inside strings and comments it is allowed.
      {"a = \"\u03C9\"", std::nullopt},
      {"a = '\u03C9\\'", std::nullopt},
      {"\"\u03C9\" = 1 # \u03C9", std::nullopt},
      {"a = \"\"\"\n\u03C9\n\"\"\"\nb = '''x\n\u03C9'''", std::nullopt},
      {"a = \"\"\"x\"\"\"\"\"\nb = \"\u03C9\"", std::nullopt},  // closer after two quotes
      {"a = \"\"\nb = \"\u03C9\"", std::nullopt},               // an empty string
      {"a = \"\"\"\\\"\"\"\u03C9\"\"\"", std::nullopt},         // an escaped quote
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto found = find_non_ascii_outside_strings(c.text);
    ASSERT_EQ(found.has_value(), c.at.has_value());
    if (!found) continue;
    EXPECT_EQ(found->line, c.at->first);
    EXPECT_EQ(found->column, c.at->second);
  }
  EXPECT_EQ(stray_character_text({1, 13, 0x3C9}),
            "unexpected character U+03C9 outside a string or comment (line 1, column 13)");
}

}  // namespace
}  // namespace brisklane::settings
