#include "settings/text.hpp"

#include <gtest/gtest.h>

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
