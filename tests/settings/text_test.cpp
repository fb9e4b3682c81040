/*
 * Runs the settings text helpers over tables of literal inputs: first trimming, collapsing and
 * one-line display of the same string, then the scan for hazards in a TOML text. Both hazard kinds
 * are covered, a stray non-ASCII character and a key with too many parts, and accepted inputs sit
 * in the same tables to pin the boundary. Each hazard test ends by formatting a hand-made hazard,
 * so the wording of the message is checked apart from the scan.
 */
#include "settings/text.hpp"
#include "base/utf8.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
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
  // The helpers differ on purpose: outer blanks survive one_line but not the other two, a control
  // character such as ESC is escaped by one_line alone, and the invalid byte FF stays as it is
  // when trimming but becomes U+FFFD in the other two.
  for (const auto& c : cases) {
    EXPECT_EQ(base::trim_unicode_space(c.in), c.trimmed) << c.in;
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
    auto found = find_toml_hazard(c.text);
    // This has to stop the test on a mismatch, because the lines below dereference both optionals
    // once `found` is set.
    ASSERT_EQ(found.has_value(), c.at.has_value());
    if (!found) continue;
    EXPECT_EQ(found->kind, TomlHazard::Kind::StrayCharacter);
    EXPECT_EQ(found->line, c.at->first);
    // Columns count characters, not bytes. In the second line `b = 'ω' ω` the stray one is the
    // ninth character, though it starts at the tenth byte.
    EXPECT_EQ(found->column, c.at->second);
  }
  EXPECT_EQ(toml_hazard_text({TomlHazard::Kind::StrayCharacter, 1, 13, 0x3C9}),
            "unexpected character U+03C9 outside a string or comment (line 1, column 13)");
}

// A chain of `parts` copies of `part` joined by `sep`.
std::string chain(std::size_t parts, std::string_view part = "a", std::string_view sep = ".") {
  // The first part is placed before the loop, so N parts get N - 1 separators: chain(3) is
  // "a.a.a". Asking for 0 parts still gives one.
  std::string out(part);
  for (std::size_t i = 1; i < parts; ++i) {
    out += sep;
    out += part;
  }
  return out;
}

TEST(SettingsText, KeysAndHeadersOfMoreThan64PartsAreFound) {
  struct Case {
    std::string text;
    std::optional<std::size_t> line;
  };
  const std::string floats = "[" + chain(100, "1.5", ", ") + "]";
  // 64 parts pass and 65 are refused, for bare, quoted and spaced keys alike. The last row shows
  // that the count starts afresh for each key: 40 and 40 do not add up to 80.
  const Case cases[] = {
      {chain(64) + " = 1\n", std::nullopt},
      {chain(65) + " = 1\n", 1},
      {"[t]\nx = 1\n[" + chain(65) + "]\n", 3},
      {"[[" + chain(65) + "]]\n", 1},
      {chain(65, "\"a\"") + " = 1\n", 1},
      {chain(65, "'a'", " . ") + " = 1\n", 1},
      {"x = { " + chain(65) + " = 1 }\n", 1},
      {"x = { y = 1, " + chain(64) + " = 2 }\n", std::nullopt},
      // Points in values, strings and comments are no key parts.
      {"x = " + floats + "\n", std::nullopt},
      {"x = \"" + chain(100) + "\"\n", std::nullopt},
      {"x = '''\n" + chain(100) + "\n'''\n", std::nullopt},
      {"x = 1 # " + chain(100) + "\n", std::nullopt},
      {chain(40) + " = 1\n" + chain(40) + " = 2\n", std::nullopt},
  };
  for (const Case& c : cases) {
    // Cut short because the longer cases would flood a failure message; 65 plain parts alone take
    // 129 characters.
    SCOPED_TRACE(c.text.substr(0, 80));
    auto found = find_toml_hazard(c.text);
    ASSERT_EQ(found.has_value(), c.line.has_value());
    if (!found) continue;
    EXPECT_EQ(found->kind, TomlHazard::Kind::DeepKey);
    EXPECT_EQ(found->line, *c.line);
  }
  EXPECT_EQ(toml_hazard_text({TomlHazard::Kind::DeepKey, 3, 1, 0}),
            "a key or table header with more than 64 parts (line 3)");
}

}  // namespace
}  // namespace brisklane::settings
