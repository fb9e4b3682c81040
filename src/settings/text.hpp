#pragma once
// Text helpers shared by the settings and session readers.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace brisklane::settings {

// Every run of Unicode white space turned into one space, none at either end.
std::string collapse_space(std::string_view text);

// Text safe to show on one line: control characters and line or paragraph
// separators are written as escapes (\n, \t, \u001B), invalid UTF-8 as U+FFFD.
std::string one_line(std::string_view text);

// Text the TOML library must not see, found before it does:
// - a character beyond ASCII outside strings and comments (TOML allows them
//   only there). The library asks whether such a character is white space
//   through a routine that is undefined for many code points (U+00A1 to
//   U+0499 among them).
// - a dotted key or table header of more than kMaxKeyParts parts. The library
//   recurses once per part without a limit, so a long enough chain overflows
//   the stack.
// `line` and `column` count from 1; `column` counts characters.
inline constexpr std::size_t kMaxKeyParts = 64;
struct TomlHazard {
  enum class Kind { StrayCharacter, DeepKey };
  Kind kind = Kind::StrayCharacter;
  std::size_t line = 1;
  std::size_t column = 1;
  char32_t code_point = 0;  // the stray character
};
std::optional<TomlHazard> find_toml_hazard(std::string_view toml_text);

// "unexpected character U+03C9 outside a string or comment (line 1, column 13)",
// "a key or table header with more than 64 parts (line 3)"
std::string toml_hazard_text(const TomlHazard& hazard);

}  // namespace brisklane::settings
