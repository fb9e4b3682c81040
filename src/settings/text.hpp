#pragma once
// Text helpers shared by the settings and session readers.

#include <string>
#include <string_view>

namespace brisklane::settings {

// Unicode white space (ASCII white space, NEL, NBSP, the U+2000 spaces,
// line and paragraph separators, ...).
bool is_unicode_space(char32_t c);

// The text without white space at either end.
std::string_view trim_space(std::string_view text);

// Every run of white space turned into one space, none at either end.
std::string collapse_space(std::string_view text);

// Text safe to show on one line: control characters and line or paragraph
// separators are written as escapes (\n, \t, \u001B), invalid UTF-8 as U+FFFD.
std::string one_line(std::string_view text);

}  // namespace brisklane::settings
